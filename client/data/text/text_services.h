#pragma once
// What the text routines take from the rest of the client: whether obscene words are filtered
// (the obscenity filter option of the client's settings, and whether an input control is
// drawing its own text, which is never filtered), and the filter over the client's obscene
// words list (ClientWordLists).
#include <string>

// Whether drawn text is filtered now: the option is on and no input control is drawing.
bool FilterDrawnText();
// Rewrites the obscene words of an 8-bit text in place (the client's obscene words list); the
// length stays.
void FilterObsceneWords(std::string& text);

// Filters a copy of the text when the option is on and no input control is drawing.
std::string FilteredForDrawing(const char* text);

// Marks a scope in which a gump draws the player's own typing, which is shown as typed.
class InputControlDrawingScope {
public:
    InputControlDrawingScope();
    ~InputControlDrawingScope();
    InputControlDrawingScope(const InputControlDrawingScope&) = delete;
    InputControlDrawingScope& operator=(const InputControlDrawingScope&) = delete;

private:
    bool previous_;
};
