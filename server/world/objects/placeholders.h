#pragma once
// The placeholder form of a world object: an object of graphic 1 carrying the class
// "placehld", so that editors can see and move it without it acting. Its real type is kept in
// the integer variable "_objectType", the class names of its parked scripts in the text
// "_scripts" (joined with '+', oldest first, so that attaching them in that order gives back
// their order), and its link variables (text variables named "link...") are renamed
// "_link..."; toggling back restores all three. A placeholder made real by the script builtin
// createPlaceHolder stays and records the new object in "_objectId".
#include "platform/types.h"

class CItem;
class CScriptValue;

inline constexpr int kPlaceholderGraphic = 1;
inline constexpr const char* kPlaceholderClass = "placehld";

// Turns the object into a placeholder, or a placeholder back (one without "_objectType" is
// only taken out and put back). An object lying in the world is taken out and placed again;
// one in a container or worn keeps its place.
void TogglePlaceholder(CItem& object);
// The variable of exactly that name, whatever its type; null when none.
CScriptValue* FindObjVar(CItem& object, const char* name);
void DetachScriptByName(CItem& object, const char* className);
// A new object of the placeholder's real type at its place, with its hue, its parked scripts
// and its variables (links under their live names; other names beginning with '_' stay
// behind); the new object's serial, or 0 (nothing made) when the object is no placeholder.
u32 CreateFromPlaceholder(CItem& placeholder);
