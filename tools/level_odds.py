#!/usr/bin/env python3
"""Rough odds of winning each level, from many quick games of a simplified match.

    python3 tools/level_odds.py [--health 65 --damage 17 --defense 5] [--games 400] [LEVEL...]

The model keeps the rules that decide a match: turns in index order, rolls of 1 to 6, the tile
effects by level, prices and income, the opponents' buying rule with its 31-in-100 and 71-in-100
upgrade chances, a lander hitting every earlier occupant for damage minus armour, elimination
freeing the owner's tiles. It simplifies the rest: fights resolve at once instead of one hit every
two seconds, and there are no boosts or chests. The human plays like the headless bot: he captures
and upgrades whenever he stands on the tile and can pay. The figures are estimates to steer the
difficulty table, not a replacement for playing the levels.
"""

import argparse
import json
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PENALTY = [10, 30, 50, 100]
HEAL = [10, 20, 30, 50]
PRICE = [30, 50, 70]
INCOME = [5, 7, 9, 12]
TURN_LIMIT = 3000


def play(level, human, rnd):
    n = len(level["tiles"])
    me = level["id_pers"]
    owner, lvl = [0] * n, [0] * n
    hp = [float(v) for v in level["hp"]]
    damage = list(level["damage"])
    armour = [float(v) for v in level["armour"]]
    money = list(level["money"])
    hp[me], damage[me], armour[me] = human
    pos = [p["tile"] for p in level["pawns"]]
    standing = {}
    for p in range(4):
        standing.setdefault(pos[p], []).append(p)
    dead = [False] * 4
    p = level["who_go"]
    for _ in range(TURN_LIMIT * 4):
        if not dead[p]:
            standing[pos[p]].remove(p)
            pos[p] = (pos[p] + rnd.randint(1, 6)) % n
            t = pos[p]
            earlier = list(standing.setdefault(t, []))
            standing[t].append(p)
            if owner[t] == p + 1:
                hp[p] += HEAL[lvl[t]]
            elif owner[t]:
                hp[p] -= PENALTY[lvl[t]]
            if p == me:
                if owner[t] == 0 and money[p] >= 15:
                    owner[t], money[p] = p + 1, money[p] - 15
                while owner[t] == p + 1 and lvl[t] < 3 and money[p] >= PRICE[lvl[t]]:
                    money[p] -= PRICE[lvl[t]]
                    lvl[t] += 1
            elif money[p] >= 15:
                if owner[t] == 0:
                    owner[t], money[p] = p + 1, money[p] - 15
                if owner[t] == p + 1 and lvl[t] < 3 and money[p] >= PRICE[lvl[t]]:
                    chance = 70 if all(owner) else 30
                    if rnd.randint(0, 99) <= chance:
                        money[p] -= PRICE[lvl[t]]
                        lvl[t] += 1
            for q in earlier:
                hp[q] -= max(0.0, damage[p] - armour[q])
            for q in range(4):
                if not dead[q] and hp[q] <= 0:
                    dead[q] = True
                    standing[pos[q]].remove(q)
                    for i in range(n):
                        if owner[i] == q + 1:
                            owner[i], lvl[i] = 0, 0
            if dead[me]:
                return False
            if all(dead[q] for q in range(4) if q != me):
                return True
            if p == me:
                for i in range(n):
                    if owner[i]:
                        money[owner[i] - 1] += INCOME[lvl[i]]
        p = (p + 1) % 4
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--health", type=float, default=65)
    ap.add_argument("--damage", type=int, default=17)
    ap.add_argument("--defense", type=float, default=5)
    ap.add_argument("--games", type=int, default=400)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("levels", type=int, nargs="*", default=list(range(1, 31)))
    args = ap.parse_args()
    human = (args.health, args.damage, args.defense)
    for number in args.levels:
        with open(os.path.join(ROOT, "assets", "levels", f"level_{number:02d}.json")) as f:
            level = json.load(f)
        rnd = random.Random(args.seed * 1000 + number)
        wins = sum(play(level, human, rnd) for _ in range(args.games))
        print(f"level {number:2}: {100 * wins / args.games:5.1f} % won")


if __name__ == "__main__":
    main()
