#pragma once
// Conversation files held in memory, read by name as the archive would read them.
#include <map>
#include <string>

#include "server/rules/convo/convo_manager.h"

struct ConvoTestFiles {
    std::map<std::string, std::string> texts;
    ConvoFileReader Reader() const {
        return [this](const std::string& name, std::string& text, std::string* error) {
            auto it = texts.find(name);
            if (it == texts.end()) {
                if (error) *error = name + " is missing";
                return false;
            }
            text = it->second;
            return true;
        };
    }
};
