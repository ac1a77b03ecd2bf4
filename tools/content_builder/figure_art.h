#pragma once
// People and creatures, drawn from a posed skeleton: each frame of each action in each
// direction is written as a small SVG drawing (limbs as rounded strokes with an outline, the
// far side darker, parts sorted by depth) and rendered with librsvg. A worn layer (hair,
// clothes, armour, weapons) is drawn on the same skeleton in the same pose, so the world view
// and the paperdoll compose a figure from its layers as they are worn.
//
// Directions are the stored directions of the animation files: 0 faces the viewer, 1 down to
// the left, 2 left, 3 up to the left, 4 away from the viewer (the client mirrors 1-3 for the
// facings to the right).
#include <string>
#include <vector>

#include "platform/types.h"
#include "tools/content_builder/gump_art_writer.h"
#include "tools/content_builder/svg_render.h"

// What a layer paints of a human figure.
enum class FigurePart {
    kMaleBody,
    kFemaleBody,
    kShirt,
    kTunic,
    kRobe,
    kDeathRobe,
    kPants,
    kSkirt,
    kBoots,
    kCap,
    kGorget,
    kSleeves,
    kGloves,
    kSword,
    kMace,
    kSpear,
    kBow,
    kShield,  // on the left arm
    kStaff,
    kShortHair,
    kLongHair,
    kPonyTail,
    kMohawk,
    kGoatee,
    kBeard,
    kShortBeard,
    kBackpack,  // the paperdoll only: the pack behind the left shoulder
    kBelt,      // the character creation's pieces
    kShoes,
    kKettleHelm,   // the guard's steel helm with its brim and crest
    kGuardMail,    // mail under the town's blue surcoat, steel on the shoulders
    kHalberd,      // a polearm whose axe blade and spike show from every side
    kApron,        // a trade's apron from the chest to the knees
    kGoldPurse,    // the banker's purse of gold, carried in the left hand
    kSmithHammer,  // the smith's hammer, in the right hand
    kBreadBasket,  // the provisioner's basket of loaves, on the left arm
    kBakersApron,  // the baker's floury apron, and the flour on her forearms and hands
    kFineGown,     // the banker's gown to the ankles, trimmed with gold, lace at the throat
    kOrcFace,      // an orc's heavy brow, tusked jaw, pointed ears and thick neck
    kOrcArmour,    // an orc's crude armour of hide and riveted iron
    kOrcAxe,       // an orc's broad-bladed axe, in the right hand
    kPlateArmour,  // the armourer's harness: breastplate, fauld, pauldrons, vambraces, gauntlets
    kSteelHelm,    // the armourer's open-faced helm, round and combed, with cheek plates
};

// The creatures the demo draws from their own skeletons. The young wolf is a wolf of its own
// build (smaller, its head large for its body, short-legged, in a lighter, browner coat), so
// that no one takes it for one of the grey wolves it is weaker than.
enum class Creature { kSparrow, kDeer, kWolf, kYoungWolf, kHorse };

// The drawing of a human layer in one frame (`frame` of `frames`) of `action` seen from stored
// direction `direction`: a width x height picture whose anchor (where the figure stands) is
// the middle of its row kFigureAnchorY; what lies nearer the viewer than the anchor (a fallen
// body, a creature turned toward the viewer) reaches below it.
constexpr int kFigureFrameWidth = 136;
constexpr int kFigureFrameHeight = 136;
constexpr int kFigureAnchorY = 104;
std::string HumanFrameSvg(FigurePart part, int action, int frame, int frames, int direction);
std::string CreatureFrameSvg(Creature creature, int drawnAction, int frame, int frames,
                             int direction);

// The poses a creature's actions are drawn in.
enum class CreaturePose { kStand, kWalk, kRun, kGraze, kLookAround, kStrike, kHit, kDie, kDieOther };

// The frames of one action in one direction, side by side in one picture: frame f is the
// cell of kFigureFrameWidth columns from f x kFigureFrameWidth.
struct FigureStrip {
    Picture16 picture;
    int frames = 0;
    u16 At(int frame, int x, int y) const { return picture.At(frame * kFigureFrameWidth + x, y); }
};
// Every frame of one human layer's action in one direction, rendered.
bool RenderHumanAction(FigurePart part, int action, int frames, int direction, FigureStrip& out,
                       std::string* error);
bool RenderCreatureAction(Creature creature, CreaturePose pose, int frames, int direction,
                          FigureStrip& out, std::string* error);

// The paperdoll's picture of a layer: the figure standing and facing the viewer, sized to the
// paperdoll's figure frame (kPaperdollWidth x kPaperdollHeight, the feet at the bottom).
constexpr int kPaperdollWidth = 160;
constexpr int kPaperdollHeight = 230;
bool RenderPaperdollPart(FigurePart part, bool female, GumpPicture& out, std::string* error);
// The paperdoll picture of gump art `id`: the bodies 12 (male) and 13 (female), a worn
// layer's 50000 + animation (60000 + animation for a woman's cut), and the character
// creation's pieces (shirt 434, trousers 431, skirt 449, belt 480, shoes 622). An id that is
// none of these gives an empty picture; a drawing that cannot be rendered ends the process
// with its message.
GumpPicture PaperdollArt(u32 id);
// The figure part a worn layer's animation number draws (the number is its paperdoll picture's
// too); false for a number no worn part has.
bool WornFigurePart(int animation, FigurePart& part);
