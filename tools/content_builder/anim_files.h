#pragma once
// Mobile animations in the client's anim.idx / anim.mul layout: one record per animation id
// (35000 + (body - 400) x 175 + 5 x action + stored direction for bodies from 400): 256 16-bit
// palette colours, a u32 frame count at byte 512, one u32 offset per frame counted from byte
// 512, and per frame {s16 centre x, centre y, width, height} then runs, each a u32 header
// (count bits 0-11, y offset bits 12-21, x offset bits 22-31, both signed and relative to the
// anchor) followed by count palette indices, ended by 0x7FFF7FFF.
//
// The demo has the human bodies 400 (male) and 401 (female) and the worn layers of the tile
// set (hair, beards, clothes, boots, the leather armour, the weapons) in every action the
// world view plays for people (DemoHumanActions), five stored directions each; the horse
// under a rider (kMountAnimation: 23, 24, 25); and the sparrow, the deer, the grey wolf and the
// young wolf in every action of their body band. Frames are cut to what they paint; a record's
// palette holds the commonest colours of its frames.
#include <string>
#include <vector>

#include "tools/content_builder/client_files.h"

// The actions every human body and worn layer has (the gestures included).
const std::vector<int>& DemoHumanActions();
// Frames of an action.
int DemoActionFrames(int action);
// The animation id of a body (400 and above), action and stored direction 0-4.
u32 HumanAnimationId(int body, int action, int direction);

// The animation id of any body: below 200 body x 110, 200-399 22000 + (body - 200) x 65, from
// 400 35000 + (body - 400) x 175; then + 5 x action + stored direction.
u32 AnimationId(int body, int action, int direction);

// The deer's body, of the band 150-199 (one the tracking skill knows as an animal).
constexpr int kDemoDeerBody = 151;
// The sparrow's body, of the band below 150 (a small bird that runs with action 19).
constexpr int kDemoSparrowBody = 6;
// The grey wolf's body, of the band 200-399.
constexpr int kDemoWolfBody = 225;
// The young wolf's body: drawn apart from the grey wolf's, of the same band and one the
// tracking skill knows as an animal of the grey wolf's grade; no mount, statuette or body
// without a shadow is drawn with it.
constexpr int kDemoYoungWolfBody = 223;

// The demo's creatures: a body below 150, one of 150-199 and the wolves of 200-399, each with
// {action, frames}: walking, standing, dying and the gestures of its band.
struct DemoCreature {
    int body;
    std::vector<std::pair<int, int>> actions;
};
const std::vector<DemoCreature>& DemoCreatures();

// Every animation record, index = animation id, drawn from the posed figures of
// figure_art.h. False with a message when a drawing cannot be rendered.
bool BuildDemoAnimations(std::vector<IndexedRecord>& records, std::string* error);
// The same, drawn once a process; a failure ends the process with its message.
const std::vector<IndexedRecord>& BuildDemoAnimations();
