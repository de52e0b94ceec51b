#pragma once
// A snapshot of a match in progress: the whole scene as reflection sees it, with the loop's
// clock and the random generator, so that restoring it into a fresh runtime plays on exactly as
// the saved one would have. Restoring builds the scene afresh, lays the saved state over it and
// swaps it in only when every part fitted; a save that does not fit changes nothing.
//
// One snapshot, all numbers little-endian, strings as a u32 length and their bytes:
//   "SKYM", u32 format version, string build tag (the build that wrote it),
//   i32 build index (-1: a scene loaded by name), string scene name,
//   time:   u32 time scale, u32 frame time, u32 unscaled frame time (float bits),
//           i64 fixed-step accumulator us, i64 unscaled us, i64 frames, i64 fixed steps,
//   random: u64 state, u64 increment, u32 queued count, each queued value as i32, string fault,
//   scene:  i64 next object serial, u8 starts pending, u8 keeps a save,
//   u32 object count, then each object of the hierarchy depth-first (a parent before its
//   children, children in their order, top-level objects in theirs):
//           i64 serial, i64 origin (-1 built, else the built object it was copied from),
//           i32 parent (index in this list, -1 top level), string name, string tag, u8 active,
//           3 x u32 local position, 4 x u32 local rotation (w x y z), 3 x u32 local scale,
//           u32 component count, each: string class, u8 flags (1 awoken, 2 started),
//           u32 field count, each: string field name, value,
//   u32 count of the scene's components in their running order, each: u32 object index,
//   u32 component index on that object,
//   u64 checksum of every byte before it: FNV-1a over 8-byte little-endian words (the last one
//   filled up with zeros), then over the byte count.
// A value is a u8 kind and its payload: 0 none; 1 bool (u8); 2 int (i64); 3 number (f64 bits);
// 4 string; 5 object (i64 serial); 6 component (i64 serial of its object, u32 index on it);
// 7 list (u32 count, values). Objects are named by serial rather than by path: paths of names
// are ambiguous (every spawned sound is "/sound").
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

class Runtime;

namespace snapshot_format {

constexpr uint32_t version = 2;         // 2: the checksum taken by words
constexpr size_t max_bytes = 64 << 20;  // bounds what a reader accepts

std::string_view build_tag();  // this build's
uint64_t checksum(std::string_view bytes);

struct Header {
    uint32_t version = 0;
    std::string build;
    int build_index = -1;
    std::string scene;
};
// Checks the whole snapshot's checksum, version and build tag and reads its header: true when it
// is a whole snapshot this build can restore, else false with why it is refused.
[[nodiscard]] bool read_header(std::string_view bytes, Header& out, std::string& why);

}  // namespace snapshot_format

// The runtime's current scene, between frames or at a frame's end.
std::string take_snapshot(Runtime& rt);
// Builds the saved scene afresh, restores the state into it and swaps it in; on a refusal, false
// with why, and the runtime is as it was.
[[nodiscard]] bool restore_snapshot(Runtime& rt, std::string_view bytes, std::string& why);
// One line per item (the clock, the generator, each object and each field), for tests and fault
// reports: two snapshots of the same state read alike. False with why on a refused snapshot.
[[nodiscard]] bool describe_snapshot(std::string_view bytes, std::string& out, std::string& why);

}  // namespace sky
