/*
 * Lets the player pick a start city and gathers the choices of all four creation screens into one
 * create request. Create first gathers a request to settle the slot and the speech hues, then
 * reports kCreate. SendCreateCharacter is the separate step that shows the progress notice and
 * passes a request to the login actions. Gathering reads the earlier screens directly, so they
 * have to stay alive, even if hidden, until the request is built.
 */
#include "client/gumps/frontend/creation/city_choice_gump.h"

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/frontend/creation/char_creation_gump.h"
#include "client/gumps/frontend/creation/char_stat_gump.h"
#include "client/gumps/frontend/creation/creation_parts.h"
#include "client/gumps/frontend/creation/init_skill_gump.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/gumps/frontend/login/login_gump.h"
#include "client/net/link/client_link.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kArt = 1300;
constexpr int kSpeechHueAtCreation = 90;
constexpr int kEmoteHueAtCreation = 549;

CCityChoiceGump* Screen() {
    return static_cast<CCityChoiceGump*>(TheGumpDesktop().cityChoiceGump);
}

// Null when there are no login actions; callers then fall back to defaults or do nothing.
ClientStateRecord* State() {
    LoginScreenActions* actions = TheLoginScreenActions();
    return actions != nullptr ? &actions->State() : nullptr;
}

// Looks the server up by its id, not its place in the list. A missing entry and an entry with an
// empty name both give "Unknown Server".
std::string ServerName(u8 serverIndex) {
    if (ClientLink::EditServerSet()) return kStandaloneServerName;
    if (const ClientStateRecord* state = State())
        for (const ServerListEntry& s : state->servers)
            if (s.id == serverIndex) return s.name.empty() ? "Unknown Server" : s.name;
    return "Unknown Server";
}

// Entries without text are passed over, and the result is empty when there is no named city.
std::string FirstCity() {
    if (const ClientStateRecord* state = State())
        for (const StartLocation& l : state->startLocations)
            if (!l.text.empty()) return l.text;
    return "";
}

// The lowest slot number no row of the character list uses.
u32 FreeSlot() {
    const auto* list = static_cast<CLoginGump*>(TheGumpDesktop().loginGump);
    // Rows using slots 0, 1 and 3 give 2, and no list at all gives 0. The loop needs no upper
    // bound, because a finite list cannot use up every number.
    for (int slot = 0;; ++slot) {
        bool used = false;
        if (list != nullptr)
            for (int s : list->slots)
                used = used || s == slot;
        if (!used) return static_cast<u32>(slot);
    }
}

}  // namespace

CCityChoiceGump::CCityChoiceGump() {
    SetUpScreenArt(*this, "CityChoice gump", kArt, 119, 113);
    // The field starts on server id 0, and FirstCity gives a start city even if the player never
    // opens the chooser.
    serverField = MakeChoiceField(this, 105, 58, 180, 16, 30, 0, ServerName(0));
    cityField = MakeChoiceField(this, 105, 134, 180, 16, 30, 0, FirstCity());
    serverButton = MakeArtButton(this, 134, 21, 1307, 1308, 0, &CCityChoiceGump::ChooseServer);
    // Characters are made on the server the account logged in to.
    serverButton->disabled = true;
    MakeArtButton(this, 155, 95, 1310, 1311, 1312, &CCityChoiceGump::ChooseCity);
    MakeArtButton(this, 272, 168, 1304, 1305, 1306, &CCityChoiceGump::Create);
    MakeArtButton(this, 61, 168, 1301, 1302, 1303, &CCityChoiceGump::Back);
    pictures[0] = MakeSidePicture(1261, 85, 121);
    pictures[1] = MakeSidePicture(1262, 503, 116);
}

CCityChoiceGump::~CCityChoiceGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.cityChoiceGump == this) desktop.cityChoiceGump = nullptr;
}

void CCityChoiceGump::ChooseServer(CGump*) {
    CCityChoiceGump* screen = Screen();
    const ClientStateRecord* state = State();
    if (screen == nullptr || state == nullptr) return;
    ShowGump(screen->pictures[0], false);
    std::vector<std::pair<int, std::string>> items;
    for (size_t i = 0; i < state->servers.size(); ++i) {
        const std::string& name = state->servers[i].name;
        // Nameless and "(test)" servers are left out, but the others keep their index in the full
        // list: if the second of three is skipped, the items carry 0 and 2.
        if (!name.empty() && name.find("(test)") == std::string::npos)
            items.emplace_back(static_cast<int>(i), name);
    }
    OpenFieldChooser(screen, screen->serverField, 1228, items);
}

void CCityChoiceGump::ChooseCity(CGump*) {
    CCityChoiceGump* screen = Screen();
    const ClientStateRecord* state = State();
    if (screen == nullptr || state == nullptr) return;
    ShowGump(screen->pictures[1], false);
    std::vector<std::pair<int, std::string>> items;
    for (size_t i = 0; i < state->startLocations.size(); ++i)
        items.emplace_back(static_cast<int>(i), state->startLocations[i].text);
    OpenFieldChooser(screen, screen->cityField, 1228, items);
}

void CCityChoiceGump::Back(CGump*) {
    if (CCityChoiceGump* screen = Screen()) screen->Report(ScreenOutcome::kBack);
}

// Fills r from the four screens and the login state. If one of the screens is gone it returns
// false before writing anything to r.
bool GatherCreateCharacterRequest(CreateCharacterRequest& r) {
    CGumpDesktop& d = TheGumpDesktop();
    auto* look = static_cast<CCharCreationGump*>(d.charCreationGump);
    auto* stat = static_cast<CCharStatGump*>(d.charStatGump);
    auto* skills = static_cast<CInitSkillGump*>(d.initialSkillGump);
    CCityChoiceGump* city = Screen();
    if (look == nullptr || stat == nullptr || skills == nullptr || city == nullptr) return false;
    const ClientStateRecord* state = State();
    if (state != nullptr) {
        // Name and password come from the login state, where CCharStatGump::Next put them, not
        // from the fields on that screen.
        r.name = state->playerName;
        r.password = state->playerPassword;
    }
    r.sex = static_cast<u8>(look->Sex());
    // Each hue goes out one higher than the value the preview draws with, so the starting skin hue
    // 1001 becomes 1002.
    r.skinHue = static_cast<u16>(look->skinHue + 1);
    r.hairStyle = static_cast<u16>(look->HairStyle());
    r.hairHue = static_cast<u16>(look->hairHue + 1);
    r.beardStyle = static_cast<u16>(look->BeardStyle());
    r.beardHue = static_cast<u16>(look->beardHue + 1);
    const std::array<int, 3> a = stat->Attributes();
    // Attributes() gives strength, dexterity, intelligence in that order, and the values fit a
    // byte since the sliders end at 45.
    r.strength = static_cast<u8>(a[0]);
    r.dexterity = static_cast<u8>(a[1]);
    r.intelligence = static_cast<u8>(a[2]);
    const std::array<int, 3> s = skills->Skills(), v = skills->Values();
    for (size_t i = 0; i < 3; ++i) {
        r.skills[i] = static_cast<u8>(s[i]);
        r.skillValues[i] = static_cast<u8>(v[i]);
    }
    // City 0 stands unless a location's text equals the field's. The match is by text, so of two
    // locations with the same text the first one wins.
    r.startCity = 0;
    if (state != nullptr)
        for (const StartLocation& l : state->startLocations)
            if (l.text == city->cityField->Text()) {
                r.startCity = static_cast<u8>(l.id);
                break;
            }
    // Worked out from the character list at the time of the call, so it reflects the rows present
    // then.
    r.slot = FreeSlot();
    return true;
}

void SendCreateCharacter(const CreateCharacterRequest& request) {
    // The current notice is removed before the progress notice takes its place.
    DeleteCurrentFrontEndNotice();
    ShowProgressNotice("Creating character... ", TheGumpDesktop().cityChoiceGump);
    if (LoginScreenActions* actions = TheLoginScreenActions())
        actions->SendCreateCharacter(request);
}

void CCityChoiceGump::Create(CGump*) {
    CCityChoiceGump* screen = Screen();
    if (screen == nullptr) return;
    CreateCharacterRequest request;
    // Without all four screens there is nothing to report, and neither the slot nor the hues are
    // touched.
    if (!GatherCreateCharacterRequest(request)) return;
    // The slot is kept in the login state because the request is local and is not handed on with
    // the report.
    if (ClientStateRecord* state = State()) state->chosenSlot = static_cast<int>(request.slot);
    TheClientWorld().speech.speechHue = kSpeechHueAtCreation;
    TheClientWorld().speech.emoteHue = kEmoteHueAtCreation;
    // Comes last, so that slot and speech hues are already set when the report is handled.
    screen->Report(ScreenOutcome::kCreate);
}
