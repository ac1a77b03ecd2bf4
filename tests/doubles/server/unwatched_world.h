#pragma once
// The world's object packets of a test that installs none: no player watches, so nothing is
// sent. An object shown on its own goes as its mobile (SendObjectTo asks SendMobile), so a
// test that records the mobiles it is told of sees those too. Tests that record what the world
// reports derive from it.
#include "server/world/packet_services.h"

class UnwatchedWorld : public PacketServices {
public:
    void SendObjectInfo(CItem*, const Location&) override {}
    void SendDeleteObject(u32, const Location&, CPlayer*) override {}
    void SendDeleteObjectTo(const std::vector<CPlayer*>&, u32) override {}
    void SendWornItem(CItem*, CMobile*, int) override {}
    void SendContainerItem(CItem*, const Location&) override {}
    void SendCorpseEquipment(CItem*, const Location&) override {}
    void SendContainerContents(CItem*, const Location&) override {}
    void SendContainerItemTo(const std::vector<CPlayer*>&, CItem*) override {}
    void SendContainerContentsTo(CPlayer*, CItem*) override {}
    void SendSecureTrade(CPlayer*, int, u32, u32, u32, const char*) override {}
    void SendPlayerStatus(CPlayer*) override {}
    void SendObjectText(CPlayer*, CItem*, const char*, int) override {}
    void SendSpeech(CBaseObject*, const char*, int, int, int) override {}
    void SendTextTo(CPlayer*, CBaseObject*, const char*, int, int) override {}
    void SendUnicodeSpeech(CBaseObject*, const WChar*, int, int, int) override {}
    void SendUnicodeTextTo(CPlayer*, CBaseObject*, const WChar*, int, int) override {}
    void SendSound(int, const Location&) override {}
    void SendSystemMessage(CPlayer*, const char*) override {}
    void TellSelf(CPlayer*, const char*) override {}
    void SendVitals(CPlayer*, CMobile*, int) override {}
    void SendSkillUpdate(CPlayer*, int) override {}
    void SendMobile(CPlayer*, CMobile*, bool) override {}
    void SendObjectTo(CPlayer* viewer, CItem* object, bool full) override;
    void NoteStaticsChanged(int) override {}
    void SendGroupNotice(CPlayer*, u32, u32) override {}
    void SendMobileDeath(u32, u32, u32, const Location&, CPlayer*) override {}
    void SendAllSkills(CMobile*) override {}
    void SendMobileAction(CMobile*, int, int, int, bool, bool, int, int) override {}
    void SendGraphicEffect(const GraphicEffect&, const std::vector<Location>&) override {}
    void SendSequenceMarker(int, const std::vector<Location>&) override {}
    void SendAnimation(const MobileAnimation&, const std::vector<Location>&) override {}
    void SendSoundToNearest(int, int, const Location&) override {}
    void SendSoundToPlayer(CPlayer*, int, int) override {}
    void SendWeather(CPlayer*, int, int, int) override {}
    void SendSwing(CPlayer*, u32, u32) override {}
    void SendPersonalLight(CPlayer*, int) override {}
};
