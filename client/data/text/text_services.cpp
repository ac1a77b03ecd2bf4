/*
 * Decides whether text is masked before drawing, from a settings option and a flag raised while an
 * input control draws, and runs the masking with the client's word list.
 */
#include "client/data/text/text_services.h"

#include "client/data/client_settings.h"
#include "client/data/text/client_word_lists.h"
#include "client/data/text/profanity_filter.h"

namespace {
bool g_inputControlDrawing = false;
}  // namespace

InputControlDrawingScope::InputControlDrawingScope() : previous_(g_inputControlDrawing) {
    g_inputControlDrawing = true;
}

InputControlDrawingScope::~InputControlDrawingScope() {
    // Restoring the earlier value, not false, keeps an outer scope in force when scopes nest.
    g_inputControlDrawing = previous_;
}

bool FilterDrawnText() {
    return TheClientSettings().options.obscenityFilter && !g_inputControlDrawing;
}

void FilterObsceneWords(std::string& text) {
    FilterProfanity(text, TheClientWordLists().ObsceneWords());
}

std::string FilteredForDrawing(const char* text) {
    std::string copy = text != nullptr ? text : "";
    if (FilterDrawnText()) FilterObsceneWords(copy);
    return copy;
}
