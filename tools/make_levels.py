#!/usr/bin/env python3
"""Writes assets/levels/level_01.json ... level_30.json and lessons.json.

Run from anywhere: python3 tools/make_levels.py. The boards, the difficulty table and the pacing
all come from this file, so editing it and running it again is the way to change a level. The
checks at the bottom refuse to write a board whose tiles are too close or too far apart.
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "levels")
# The difficulty table as written, which the level tests hold the files to.
TABLE = os.path.join(ROOT, "tests", "levels", "difficulty_table.json")

SPACING = 1.25  # aimed distance between neighbouring tiles
MIN_GAP, MAX_GAP = 1.0, 1.5  # what every neighbouring pair must keep (the closing pair too)
MIN_TILES, MAX_TILES = 16, 40

# New-profile statistics (skin 0 and weapon 0 at level 1): what level 1 is tuned against.
NEW_PLAYER = {"hp": 65, "damage": 17, "armour": 5}
HUMAN_MONEY = 100


# --- board shapes -------------------------------------------------------------------------------
# Each returns points (x, z) in path order, counter-clockwise; heights are added afterwards.


def polygon(vertices, scale=1.0, spacing=SPACING):
    """Tiles on every corner and evenly along each edge, so corners stay sharp."""
    pts = []
    n = len(vertices)
    for i in range(n):
        (x0, z0), (x1, z1) = vertices[i], vertices[(i + 1) % n]
        x0, z0, x1, z1 = x0 * scale, z0 * scale, x1 * scale, z1 * scale
        length = math.hypot(x1 - x0, z1 - z0)
        k = max(1, round(length / spacing))
        for j in range(k):
            f = j / k
            pts.append((x0 + (x1 - x0) * f, z0 + (z1 - z0) * f))
    return pts


def curve(radius_of, count, spacing=SPACING):
    """`count` tiles evenly by arc length along the closed curve r(theta) around the origin."""
    dense = 4000
    raw = []
    for i in range(dense):
        th = 2 * math.pi * i / dense
        r = radius_of(th)
        raw.append((r * math.cos(th), r * math.sin(th)))
    return resample(raw, count, spacing)


def param_curve(point_of, count, spacing=SPACING):
    dense = 4000
    raw = [point_of(2 * math.pi * i / dense) for i in range(dense)]
    return resample(raw, count, spacing)


def resample(raw, count, spacing):
    seg = [math.dist(raw[i], raw[(i + 1) % len(raw)]) for i in range(len(raw))]
    total = sum(seg)
    # Chords fall a little short of the arc on bends; aim the arc slightly long to make up.
    scale = spacing * count / total * 1.01
    pts, acc, i = [], 0.0, 0
    for k in range(count):
        target = total * k / count
        while acc + seg[i] < target:
            acc += seg[i]
            i += 1
        f = (target - acc) / seg[i] if seg[i] else 0.0
        (x0, z0), (x1, z1) = raw[i], raw[(i + 1) % len(raw)]
        pts.append(((x0 + (x1 - x0) * f) * scale, (z0 + (z1 - z0) * f) * scale))
    return pts


# --- heights ------------------------------------------------------------------------------------


def flat(u):
    return 0.0


def hills(amplitude, waves, phase=0.0):
    return lambda u: amplitude * (1 - math.cos(2 * math.pi * (waves * u + phase))) / 2


def ramp(top, start, rise, hold):
    """Climbs to `top` over the stretch `rise`, stays for `hold`, comes down the same way."""

    def h(u):
        v = (u - start) % 1.0
        if v < rise:
            return top * v / rise
        if v < rise + hold:
            return top
        if v < 2 * rise + hold:
            return top * (1 - (v - rise - hold) / rise)
        return 0.0

    return h


# --- the 30 boards ------------------------------------------------------------------------------
# (name, points, height profile, theme). Sizes grow roughly with the level number.


def star(points, outer, inner):
    vs = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        th = math.pi / 2 + math.pi * i / points
        vs.append((r * math.cos(th), r * math.sin(th)))
    return vs


def regular(sides, radius, turn=0.0):
    return [(radius * math.cos(turn + 2 * math.pi * i / sides),
             radius * math.sin(turn + 2 * math.pi * i / sides)) for i in range(sides)]


def teeth(width, height):
    """A band whose long sides both zig-zag: the bottom one down, the top one up."""
    bottom = [(x, -(x % 2)) for x in range(width + 1)]
    top = [(x, height + (x % 2)) for x in range(width, -1, -1)]
    return bottom + top


def superellipse(a, b, power):
    def point(t):
        c, s = math.cos(t), math.sin(t)
        return (a * math.copysign(abs(c) ** (2 / power), c),
                b * math.copysign(abs(s) ** (2 / power), s))

    return point


def heart(t):
    return (16 * math.sin(t) ** 3,
            13 * math.cos(t) - 3.5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))


def horseshoe(t):
    # A thick C: outer arc, inner arc back, joined by round ends.
    r, a = 4 + 1.3 * math.cos(t), math.pi + 2.0 * math.sin(t)
    return (r * math.cos(a), r * math.sin(a))


BOARDS = [
    ("square", polygon([(0, 0), (4, 0), (4, 4), (0, 4)], 1.25), flat, "meadow"),
    ("circle", curve(lambda th: 1.0, 16), flat, "meadow"),
    ("rectangle", polygon([(0, 0), (6, 0), (6, 3), (0, 3)], 1.25), flat, "meadow"),
    ("triangle", polygon([(0, 0), (7, 0), (3.5, 6)], 1.2), hills(0.4, 1), "meadow"),
    ("ellipse", curve(lambda th: 1 / math.sqrt((math.cos(th) / 1.6) ** 2 + math.sin(th) ** 2),
                      20), hills(0.5, 2), "meadow"),
    ("l_shape", polygon([(0, 0), (5, 0), (5, 2), (2, 2), (2, 5), (0, 5)], 1.25), flat,
     "desert"),
    ("diamond", polygon([(0, -4), (4, 0), (0, 4), (-4, 0)], 1.1), ramp(0.8, 0.1, 0.15, 0.2),
     "desert"),
    ("t_shape", polygon([(2, 0), (4, 0), (4, 3), (6, 3), (6, 5), (0, 5), (0, 3), (2, 3)], 1.2),
     flat, "desert"),
    ("hexagon", polygon(regular(6, 3.5), 1.25), hills(0.5, 3), "desert"),
    ("u_shape", polygon([(0, 0), (6, 0), (6, 5), (4, 5), (4, 2), (2, 2), (2, 5), (0, 5)], 1.15),
     flat, "desert"),
    ("zigzag", polygon([(0, 0), (8, 0), (8, 3), (7, 4), (6, 3), (5, 4), (4, 3), (3, 4), (2, 3),
                        (1, 4), (0, 3)], 1.05), flat, "ocean"),
    ("cross", polygon([(2, 0), (4, 0), (4, 2), (6, 2), (6, 4), (4, 4), (4, 6), (2, 6), (2, 4),
                       (0, 4), (0, 2), (2, 2)], 1.2), hills(0.4, 4), "ocean"),
    ("octagon", polygon(regular(8, 4.5, math.pi / 8), 1.0), ramp(1.0, 0.0, 0.2, 0.3), "ocean"),
    ("heart", param_curve(heart, 26), flat, "ocean"),
    ("peanut", curve(lambda th: 1 + 0.45 * math.cos(2 * th), 26), hills(0.6, 2, 0.25), "ocean"),
    ("rounded_rectangle", param_curve(superellipse(1.8, 1.0, 4), 28), hills(0.6, 2), "snow"),
    ("star", polygon(star(5, 5.2, 2.6), 1.0), flat, "snow"),
    ("h_shape", polygon([(0, 0), (2, 0), (2, 2), (4, 2), (4, 0), (6, 0), (6, 6), (4, 6), (4, 4),
                         (2, 4), (2, 6), (0, 6)], 1.1), hills(0.4, 2), "snow"),
    ("trefoil", curve(lambda th: 1 + 0.3 * math.cos(3 * th), 28), hills(0.5, 3), "snow"),
    ("stairs", polygon([(0, 0), (8, 0), (8, 2), (6, 2), (6, 4), (4, 4), (4, 6), (2, 6), (2, 8),
                        (0, 8)], 1.05), ramp(1.2, 0.55, 0.25, 0.1), "snow"),
    ("z_shape", polygon([(0, 0), (6, 0), (6, 2), (4, 2), (4, 5), (8, 5), (8, 7), (2, 7), (2, 5),
                         (2, 2), (0, 2)], 1.05), flat, "night"),
    ("arrow", polygon([(0, 2), (5, 2), (5.5, 0), (9, 3.5), (5.5, 7), (5, 5), (0, 5)], 1.2),
     hills(0.5, 2), "night"),
    ("comb", polygon([(0, 0), (9, 0), (9, 5), (7, 5), (7, 2), (6, 2), (6, 5), (3, 5), (3, 2),
                      (2, 2), (2, 5), (0, 5)], 1.05), flat, "night"),
    ("ripple_ring", curve(lambda th: 1 + 0.08 * math.sin(6 * th), 32), hills(0.5, 4), "night"),
    ("double_zigzag", polygon(teeth(10, 3), 1.05), flat, "night"),
    ("gear", polygon([(0, 0), (2, 0), (2, -1), (4, -1), (4, 0), (6, 0), (6, 2), (7, 2), (7, 4),
                      (6, 4), (6, 6), (4, 6), (4, 7), (2, 7), (2, 6), (0, 6), (0, 4), (-1, 4),
                      (-1, 2), (0, 2)], 1.05), hills(0.4, 4), "lava"),
    ("big_cross", polygon([(3, 0), (6, 0), (6, 3), (9, 3), (9, 6), (6, 6), (6, 9), (3, 9),
                           (3, 6), (0, 6), (0, 3), (3, 3)], 1.05), ramp(1.2, 0.3, 0.15, 0.2),
     "lava"),
    ("horseshoe", param_curve(horseshoe, 36), hills(0.6, 2), "lava"),
    ("four_leaf", curve(lambda th: 1 + 0.22 * math.cos(4 * th), 38), hills(0.6, 4, 0.5), "lava"),
    ("grand_loop", curve(lambda th: 1 / math.sqrt((math.cos(th) / 1.8) ** 2 + math.sin(th) ** 2),
                         40), ramp(1.4, 0.2, 0.2, 0.3), "lava"),
]


# --- difficulty ---------------------------------------------------------------------------------


def whole(x):
    return int(math.floor(x + 0.5))


# The pace of the levels: after two plain ("n") openers, every third level is hard ("h") and is
# followed by a breather ("b"), as puzzle games pace theirs, and the last level is hard. So every
# three levels in a row hold at most one hard level, and ten of them hold the matches: a short
# level held safely at a median of three tries gives about four at the mean, a breather under
# three. Level 3, a new player's third level, is a mild hard one.
PACE = "nn" + "hbn" * 9 + "h"
# The opponents' starting coins, level by level: what decides a level most (below a capture's 15
# they never buy, and each tile they own hurts the human and pays them more). One coin can move a
# level by two tries and each board plays its own way, so every level has its own value, tuned
# with the simulator to its pace: a casual player's median tries to the first win at most three
# on a plain level, five to seven on a hard one, and at most two on the breather after it. Hard
# levels stop at 29: at 30 the opponents pay two captures at their first stops, a losing day
# ends in a win only a third of the time, and careers stall. Level 30, the longest board, stops
# at 25 for the same reason.
COINS = [10, 13, 26, 22, 24, 27, 22, 24, 28, 21,
         24, 28, 22, 24, 29, 21, 24, 28, 20, 24,
         28, 21, 23, 28, 20, 23, 27, 19, 19, 25]
# Hit points over a level's formula (by level number), where one coin is too coarse a step: one
# coin more took plain levels 8, 11 and 14 from a median of two tries to four to six, 75 to 105
# hit points to three. A hard level keeps more than the levels beside it.
EXTRA_HP = {4: 100, 5: 40, 7: 100, 8: 75, 10: 40, 11: 90, 13: 80, 14: 105, 16: 40, 17: 40,
            19: 40, 22: 20, 23: -40, 25: 40, 26: 40, 28: 40, 29: 80,
            6: 20, 9: 40, 12: 40, 15: 40, 18: 20, 21: 20, 24: 20, 27: 20}


def hit_points(k, pace):
    """More hit points make a match longer, and a longer match gives the opponents' tiles more
    stops to take the human's health. A plain level from level 3 gets the most of them early,
    where its coins cannot rise without the level falling to a wall, and less later, where the
    boards are long and the opponents' armour already lengthens a match. A hard level's stay
    at + 200 to + 240 with their extra: at + 250, a career whose cases never gave a skin (65
    health) lost 75 tries in a row on level 8."""
    base = 640 + 4 * k + whole(k * k / 30)
    if pace == "h":
        return base + 200
    if pace == "b":
        return base - 80
    return base + (whole(200 - 5 * k) if k >= 2 else 0)


def opponent(level):
    """The three opponents' starting values for a level; k = level - 1 runs 0..29."""
    k = level - 1
    pace = PACE[k]
    return {
        "hp": hit_points(k, pace) + EXTRA_HP.get(level, 0),
        "damage": 3 + whole(k / 4) + whole(k * k / 100),
        "armour": whole(k * k / 40) / 2,  # in steps of 0.5
        "money": COINS[k],
    }


# The tutorial walks briskly between its texts; the levels at a calmer pace, which gives a
# casual session of a few minutes a match.
LESSONS_SPEED = 0.065


def pacing(tiles):
    """`_speed` grows with the board so a long board does not play slower per lap."""
    return round(0.022 + 0.001 * tiles, 3)


def opponent_tiles(n):
    """The opponents start a quarter, a half and three quarters of the way round, the human on
    tile 0: one ice strike reaches one of them, and no one starts where the human lands."""
    return [0, n // 4, n // 2, (3 * n) // 4]


# --- the opener rule ----------------------------------------------------------------------------
# In the human's first turn every boost can be used once (each then cools down for turns), on
# any stock: the tornado takes TORNADO from every opponent, the ice strike ICE from each pawn on
# one tile, and the coin bonus buys the tile the human lands on up to the level its coins reach.
# An opponent whose first roll reaches that tile pays its penalty. No level may lose all three
# opponents to that, however the dice fall.

TORNADO, ICE, COIN_BONUS = 50, 30, 200
CAPTURE, UPGRADES = 15, [30, 50, 70]
PENALTY = [10, 30, 50, 100]


def bought_level(coins):
    """The highest level a tile reaches with `coins` in one stop, or -1 when it cannot be bought."""
    if coins < CAPTURE:
        return -1
    coins -= CAPTURE
    level = 0
    for price in UPGRADES:
        if coins < price:
            break
        coins -= price
        level += 1
    return level


def opener_knockouts(level):
    """The most opponents the first-turn boosts can knock out, over every roll and ice target."""
    n = len(level["tiles"])
    me = level["id_pers"]
    start = [p["tile"] for p in level["pawns"]]
    penalty_level = bought_level(level["money"][me] + COIN_BONUS)
    worst = 0
    for roll in range(1, 7):
        landed = (start[me] + roll) % n
        for ice_tile in range(n):
            out = 0
            for p in level["opponent_ids"]:
                loss = TORNADO + (ICE if start[p] == ice_tile else 0)
                reaches = any((start[p] + r) % n == landed for r in range(1, 7))
                if penalty_level >= 0 and reaches:
                    loss += PENALTY[penalty_level]
                out += loss >= level["hp"][p]
            worst = max(worst, out)
    return worst


def check_opener(name, level):
    tiles = [level["pawns"][p]["tile"] for p in level["opponent_ids"]]
    if len(set(tiles)) != 3 or level["pawns"][level["id_pers"]]["tile"] in tiles:
        sys.exit(f"{name}: the opponents must start on tiles of their own")
    if opener_knockouts(level) >= 3:
        sys.exit(f"{name}: the first turn's boosts can knock out every opponent")


# --- output -------------------------------------------------------------------------------------


def place(points, height):
    cx = sum(p[0] for p in points) / len(points)
    cz = sum(p[1] for p in points) / len(points)
    n = len(points)
    return [[round(x - cx, 3), round(height(i / n), 3), round(z - cz, 3)]
            for i, (x, z) in enumerate(points)]


def check_board(name, tiles):
    n = len(tiles)
    if not MIN_TILES <= n <= MAX_TILES:
        sys.exit(f"{name}: {n} tiles, {MIN_TILES} to {MAX_TILES} wanted")
    for i in range(n):
        gap = math.dist(tiles[i], tiles[(i + 1) % n])
        if not MIN_GAP <= gap <= MAX_GAP:
            sys.exit(f"{name}: tiles {i} and {(i + 1) % n} are {gap:.3f} apart")
        for j in range(i + 2, n):
            if (i, j) != (0, n - 1) and math.dist(tiles[i], tiles[j]) < MIN_GAP:
                sys.exit(f"{name}: tiles {i} and {j} are too close")


def pawns_on(tiles):
    return [{"tile": t, "number": t, "number_moment": t, "krug": 0, "krug_moment": 0}
            for t in tiles]


def write(path, level):
    # One field a line and one tile a line: diffs of a regenerated board stay readable.
    lines = ["{"]
    items = list(level.items())
    for i, (key, value) in enumerate(items):
        comma = "," if i + 1 < len(items) else ""
        if key == "tiles":
            rows = ",\n".join("    " + json.dumps(t) for t in value)
            lines.append(f'  "tiles": [\n{rows}\n  ]{comma}')
        elif key == "pawns":
            rows = ",\n".join("    " + json.dumps(p) for p in value)
            lines.append(f'  "pawns": [\n{rows}\n  ]{comma}')
        else:
            lines.append(f"  {json.dumps(key)}: {json.dumps(value)}{comma}")
    lines.append("}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def level_file(number, tiles, theme):
    opp = opponent(number)
    n = len(tiles)
    return {
        "theme": theme,
        "tiles": tiles,
        "id_pers": 0,
        "opponent_ids": [1, 2, 3],
        "who_go": 0,
        "money": [HUMAN_MONEY] + [opp["money"]] * 3,
        "hp": [NEW_PLAYER["hp"]] + [opp["hp"]] * 3,
        "damage": [NEW_PLAYER["damage"]] + [opp["damage"]] * 3,
        "armour": [NEW_PLAYER["armour"]] + [opp["armour"]] * 3,
        "pawns": pawns_on(opponent_tiles(n)),
        "_speed": pacing(n),
        "_speed_rotate": 0,
        "kolvo": n - 1,
        # Every fifth level opens with one chest on the board.
        "step": 4 if number % 5 == 0 else 0,
    }


def lessons_file():
    tiles = place(polygon([(0, 0), (4, 0), (4, 2), (0, 2)], 1.25), flat)
    n = len(tiles)
    # Rolls in the turn order of all four players, long enough for any course the lessons can
    # take. The first twelve land every pawn on a free tile where no one stands, so no opponent
    # loses a hit point before the sixth lesson; the thirteenth keeps the human clear of them.
    # There the tornado ends the two opponents of 40 and leaves the one of 70 with 20, which the
    # ice strike ends: a player who follows the lesson (coins, tornado, ice) uses all three.
    hod = [5, 2, 4, 3, 4, 4, 3, 5, 5, 4, 6, 3, 3] + [3, 2, 4, 1, 2, 3, 5, 2, 1, 4, 2, 3] * 4
    return {
        "theme": "meadow",
        "lossons": True,
        "id_LVL": 100,  # its own build index: restart replays it, next finds no scene and goes home
        "tiles": tiles,
        "id_pers": 0,
        "opponent_ids": [1, 2, 3],
        "who_go": 0,
        "money": [100, 15, 15, 15],
        "hp": [100, 40, 40, 70],
        "damage": [NEW_PLAYER["damage"], 5, 5, 5],
        "armour": [NEW_PLAYER["armour"], 0, 0, 0],
        "pawns": pawns_on([0] * 4),
        "_speed": LESSONS_SPEED,
        "_speed_rotate": 0,
        "kolvo": n - 1,
        "step": 0,
        "hod": hod,
        "boosts": [1, 1, 1],
    }


def table_row(number, name, level):
    """What the table says of a level, as the tests compare it with the level's file."""
    opp = level["opponent_ids"][0]
    return {
        "level": number,
        "board": name,
        "pace": PACE[number - 1],
        "tiles": len(level["tiles"]),
        "hp": level["hp"][opp],
        "damage": level["damage"][opp],
        "armour": level["armour"][opp],
        "money": level["money"][opp],
        "human_money": level["money"][level["id_pers"]],
        "starts": [p["tile"] for p in level["pawns"]],
        "_speed": level["_speed"],
        "step": level["step"],
    }


def main():
    if len(BOARDS) != 30:
        sys.exit(f"{len(BOARDS)} boards, 30 wanted")
    os.makedirs(OUT, exist_ok=True)
    seen = set()
    table = []
    for number, (name, points, height, theme) in enumerate(BOARDS, start=1):
        tiles = place(points, height)
        check_board(name, tiles)
        key = json.dumps(tiles)
        if key in seen:
            sys.exit(f"{name}: same board as an earlier level")
        seen.add(key)
        level = level_file(number, tiles, theme)
        check_opener(name, level)
        write(os.path.join(OUT, f"level_{number:02d}.json"), level)
        row = table_row(number, name, level)
        table.append(row)
        print(f"level_{number:02d}: {name:14} {len(tiles):2} tiles  {opponent(number)}")
    write(os.path.join(OUT, "lessons.json"), lessons_file())
    with open(TABLE, "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join("  " + json.dumps(r) for r in table) + "\n]\n")


if __name__ == "__main__":
    main()
