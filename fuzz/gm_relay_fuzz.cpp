// Fuzz target: the game-master relay's messages (pages, addressed pages, game-master messages,
// broadcasts) as bytes of any length, with two players in the world, one of them a game
// master. Nothing is read past the message; cut messages are ignored.
//
// Input: one byte picking the handler (low two bits), then the message bytes. The players'
// serials are 1 and 2, so messages can name them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "server/net/speech/gm_relay.h"
#include "server/world/players/gm_list.h"
#include "server/world/players/player.h"

namespace {

class OnDuty : public CPlayer {
public:
    const char* GetRealName() const override { return "Wren"; }
    bool IsLoggedIn() const override { return true; }
};

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    for (u32 serial : {1u, 2u}) {
        OnDuty* player = new OnDuty;  // lives for the whole run
        player->SetSerial(serial);
        player->PlaceInWorldQuiet(Location(10 + int(serial), 10, 0));
        if (serial == 1) player->SetGameMaster();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    if (size < 1) return 0;
    // The message in a buffer of its own size, so a read past it is caught.
    const std::vector<u8> message(data + 1, data + size);
    const u8* bytes = message.empty() ? nullptr : message.data();
    switch (data[0] & 3) {
        case 0:
            HandleGmPage(bytes, message.size());
            break;
        case 1:
            HandleAddressedGmPage(bytes, message.size());
            break;
        case 2:
            HandleGmMessage(bytes, message.size());
            break;
        default:
            HandleGmBroadcast(bytes, message.size());
            break;
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    std::vector<u8> page(1 + GmPage::kSize, 0);
    std::memcpy(&page[8], "Wren", 4);
    emit(page.data(), page.size());
    std::vector<u8> addressed(1 + GmPage::kAddressedSize, 0);
    addressed[0] = 1;
    addressed[1] = 2;  // to serial 2
    emit(addressed.data(), addressed.size());
    for (u8 kind : {1, 2}) {
        std::vector<u8> message(1 + GmMessage::kSize, 0);
        message[0] = 2;
        message[1] = kind;
        message[6] = 1;   // second: serial 1
        message[10] = 2;  // third: serial 2
        emit(message.data(), message.size());
    }
    std::vector<u8> broadcast(1 + GmBroadcast::kSize, 0);
    broadcast[0] = 3;
    std::memset(&broadcast[1], 0xFF, 4);
    std::memcpy(&broadcast[1 + 41], "hello", 5);
    emit(broadcast.data(), broadcast.size());
}
