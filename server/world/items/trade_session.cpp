/*
 * Runs secure trades from opening to tear-down. A dropped item enters through OfferItem, which
 * adds it to a matching open session or creates one; the constructor lists the session, gives each
 * trader a container and opens both windows. Later requests find their session by container serial
 * and set accept flags; once both are set, the contents cross over and the session deletes itself.
 * Ending a session always runs the destructor, which returns what is left, unlists the session and
 * deletes the containers. Traders are held by serial and looked up at each use.
 */
#include "server/world/items/trade_session.h"

#include <vector>

#include "core/log_sink.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"

namespace {

// Head of a singly linked list threaded through CTradeSession::next; null when no trade is open.
CTradeSession* g_head = nullptr;

constexpr int kMaxTradeDistance = 2;

// Serial 0 stands for no trader. Null also comes back when the serial finds no object or one that
// is not a mobile, so callers must check.
CMobile* MobileBySerial(u32 serial) {
    CItem* item = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return item ? item->AsMobile() : nullptr;
}

CPlayer* PlayerOf(CMobile* mobile) {
    return mobile ? mobile->AsPlayer() : nullptr;
}

// A trade container: graphic 7774 made here as a plain container (the object factory makes
// that graphic a board), weightless, inside its trader.
CContainer* MakeTradeContainer(CMobile* trader) {
    CContainer* container = new CContainer;
    container->SetType(kTradeContainerGraphic);
    container->SetOverloadedWeight(0);
    if (trader) container->AddToContainer(trader, Location(-1, -1, 0));
    return container;
}

// Hands an item to a trader: his pack when he can carry it, else his feet.
void GiveTo(CItem* item, CMobile* receiver, const Location& fallback) {
    // The fallback serves only when the receiver's serial no longer finds a mobile; otherwise an
    // item he cannot carry lands where he stands.
    if (!receiver) {
        item->PlaceInWorld(fallback);
    } else if (receiver->CanHold(item)) {
        item->PutInPack(receiver);
    } else {
        item->PlaceInWorld(receiver->GetWorldLocation());
    }
}

// The children of the container by serial (a move may run scripts that delete others).
std::vector<u32> ChildSerials(const CContainer* container) {
    std::vector<u32> serials;
    // A null container gives an empty list, which makes MoveChildren do nothing for a container
    // the session has already forgotten.
    if (!container) return serials;
    for (CItem* c = container->GetFirstChild(); c; c = c->GetNextSibling())
        serials.push_back(c->GetSerial());
    return serials;
}

// Moves every child of `from` to `to` (owner as fallback place).
void MoveChildren(CContainer* from, CMobile* to) {
    // Read before the first move, because a script run by a move could shift or delete the
    // container.
    const Location fallback = from ? from->GetWorldLocation() : Location();
    for (u32 serial : ChildSerials(from)) {
        CItem* child = g_objectManager.FindBySerial(serial);
        // An earlier move may have deleted this child or put it elsewhere; only what still lies in
        // the container is moved.
        if (!child || child->GetContainer() != from) continue;
        child->RemoveFromWorld();
        // Taking the item out may delete it or see it placed again. Handing on an item that is no
        // longer detached would place it a second time.
        if (!IsObjectAlive(serial, child) || !child->IsDetached()) continue;
        GiveTo(child, to, fallback);
    }
}

}  // namespace

// Anything other than a trade container lying directly in a mobile is left untouched and answers
// false. The offers are moved out before the container is deleted.
bool ReturnLoadedTradeOffers(CItem* object) {
    if (!object || object->GetType() != kTradeContainerGraphic) return false;
    CItem* holder = object->IsContained() ? object->GetContainer() : nullptr;
    CMobile* trader = holder ? holder->AsMobile() : nullptr;
    CContainer* container = object->AsContainer();
    if (!trader || !container) return false;
    MoveChildren(container, trader);
    object->DeleteSelf();
    return true;
}

CTradeSession::CTradeSession(CMobile* target, CMobile* dropper, CItem* item)
    : firstTrader_(target ? target->GetSerial() : 0),
      secondTrader_(dropper ? dropper->GetSerial() : 0) {
    TradeSessionList::Append(this);
    first_ = MakeTradeContainer(target);
    second_ = MakeTradeContainer(dropper);
    // Each box lies in its trader, whose contents reach only him: the partner is sent it
    // too, or his window would find no container of the other side to show the offer in.
    if (CPlayer* p = PlayerOf(dropper)) GetPacketServices().SendContainerItemTo({p}, first_);
    if (CPlayer* p = PlayerOf(target)) GetPacketServices().SendContainerItemTo({p}, second_);
    // Linked once both are in place: placing them is no change of an offer.
    first_->SetTradeSession(this);
    second_->SetTradeSession(this);
    const char* dropperName = dropper ? dropper->GetRealName() : "";
    const char* targetName = target ? target->GetRealName() : "";
    // Each trader's packet names his partner first, then his own container before the partner's,
    // so the two container serials swap places between the two calls.
    GetPacketServices().SendSecureTrade(PlayerOf(target), kTradeOpen, secondTrader_,
                                        first_->GetSerial(), second_->GetSerial(), dropperName);
    GetPacketServices().SendSecureTrade(PlayerOf(dropper), kTradeOpen, firstTrader_,
                                        second_->GetSerial(), first_->GetSerial(), targetName);
    // Added last, when the windows are open and the containers linked, so the first item arrives
    // like any later offer. It belongs to the dropper, hence the second container.
    if (item) item->AddToContainer(second_, Location(-1, -1, 0));
}

CTradeSession::~CTradeSession() {
    // Set before anything moves: SetAccepted then does nothing, so items leaving the containers
    // can neither send flags nor complete the trade.
    ending_ = true;
    ReturnContents(first_, firstTrader_);
    ReturnContents(second_, secondTrader_);
    TradeSessionList::Remove(this);
    // Both traders are sent the first container's serial, as in SendAccepts. It is read before the
    // containers are deleted below, and is 0 when the first one was already forgotten.
    const u32 firstSerial = first_ ? first_->GetSerial() : 0;
    GetPacketServices().SendSecureTrade(PlayerOf(FirstTrader()), kTradeClose, firstSerial, 0, 0,
                                        "");
    GetPacketServices().SendSecureTrade(PlayerOf(SecondTrader()), kTradeClose, firstSerial, 0, 0,
                                        "");
    for (CContainer* container : {first_, second_}) {
        if (!container) continue;
        // Unlinked before its deletion, so that the container no longer points to a session that
        // is being destroyed.
        container->SetTradeSession(nullptr);
        container->DeleteSelf();
    }
}

void CTradeSession::ReturnContents(CContainer* container, u32 owner) {
    MoveChildren(container, MobileBySerial(owner));
}

CMobile* CTradeSession::FirstTrader() const {
    return MobileBySerial(firstTrader_);
}

CMobile* CTradeSession::SecondTrader() const {
    return MobileBySerial(secondTrader_);
}

// Compares serials rather than looking the traders up, so it still answers for a mobile that the
// object manager no longer finds. Null is never a trader.
bool CTradeSession::HasTrader(const CMobile* mobile) const {
    return mobile && (mobile->GetSerial() == firstTrader_ || mobile->GetSerial() == secondTrader_);
}

std::vector<CPlayer*> CTradeSession::Players() const {
    std::vector<CPlayer*> players;
    for (CMobile* trader : {FirstTrader(), SecondTrader()}) {
        if (CPlayer* player = PlayerOf(trader)) players.push_back(player);
    }
    return players;
}

// Clearing the pointer makes the destructor skip this container, so it is not deleted twice. The
// session itself stays open and listed until something else ends it.
void CTradeSession::ForgetContainer(CContainer* container) {
    // Its contents go back now; the destroyer deletes it.
    if (container == first_) {
        ReturnContents(first_, firstTrader_);
        first_->SetTradeSession(nullptr);
        first_ = nullptr;
    }
    if (container == second_) {
        ReturnContents(second_, secondTrader_);
        second_->SetTradeSession(nullptr);
        second_ = nullptr;
    }
}

// With flags 1 and 0, the first trader is sent 1, 0 and the second 0, 1. Nothing is sent once the
// first container is forgotten.
void CTradeSession::SendAccepts() {
    if (!first_) return;
    const u32 serial = first_->GetSerial();
    GetPacketServices().SendSecureTrade(PlayerOf(FirstTrader()), kTradeAccept, serial,
                                        static_cast<u32>(firstAccept_),
                                        static_cast<u32>(secondAccept_), "");
    GetPacketServices().SendSecureTrade(PlayerOf(SecondTrader()), kTradeAccept, serial,
                                        static_cast<u32>(secondAccept_),
                                        static_cast<u32>(firstAccept_), "");
}

// When both flags are set the session is deleted before this returns, so a caller must not touch
// its members afterwards without asking TradeSessionList::Contains.
void CTradeSession::SetAccepted(int first, int second) {
    if (ending_) return;
    firstAccept_ = first;
    secondAccept_ = second;
    if (first && second) {
        Complete();
        return;
    }
    SendAccepts();
}

void CTradeSession::OfferChanged() {
    SetAccepted(0, 0);
}

void CTradeSession::Complete() {
    // Emptying the containers must not count as a changed offer. Whatever could not be handed over
    // is still in its container when the destructor runs, and goes back to its owner.
    ending_ = true;
    MoveChildren(first_, SecondTrader());
    MoveChildren(second_, FirstTrader());
    delete this;
}

void CTradeSession::Request(CMobile* sender, int action, u32 value) {
    // Only the two traders act on their trade: anyone else naming its container (a stale
    // window, a made-up serial) is refused, whatever the action.
    if (!HasTrader(sender)) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            GetLogSink().Log(0, 0, 0, "", "players", "warning",
                             "secure trade: a request from someone outside the trade is refused");
        }
        return;
    }
    if (action == kTradeClose) {
        delete this;
        return;
    }
    if (action != kTradeAccept) return;
    // Any nonzero value counts as 1, and the partner's flag is passed on as stored. If the first
    // trader has accepted and the second sends 5, this becomes SetAccepted(1, 1) and the trade
    // completes.
    const int flag = value != 0 ? 1 : 0;
    if (sender->GetSerial() == firstTrader_) {
        SetAccepted(flag, secondAccept_);
    } else if (sender->GetSerial() == secondTrader_) {
        SetAccepted(firstAccept_, flag);
    }
}

void CTradeSession::Resend(CPlayer* player) {
    if (!player || !first_ || !second_) return;
    const bool isFirst = player->GetSerial() == firstTrader_;
    CMobile* partner = isFirst ? SecondTrader() : FirstTrader();
    CContainer* own = isFirst ? first_ : second_;
    CContainer* other = isFirst ? second_ : first_;
    // A local reference, not a member, so it stays usable after the session is gone.
    PacketServices& packets = GetPacketServices();
    packets.SendContainerContentsTo(player, player);
    if (partner) packets.SendContainerContentsTo(player, partner);
    packets.SendSecureTrade(player, kTradeOpen, partner ? partner->GetSerial() : 0,
                            own->GetSerial(), other->GetSerial(),
                            partner ? partner->GetRealName() : "");
    // Passes the stored flags back unchanged, only to have them sent again to both traders.
    SetAccepted(firstAccept_, secondAccept_);
    // Accepting may have completed the trade.
    if (!TradeSessionList::Contains(this)) return;
    packets.SendContainerContentsTo(player, own);
    packets.SendContainerContentsTo(player, other);
}

namespace TradeSessionList {

CTradeSession* First() {
    return g_head;
}

bool Contains(const CTradeSession* session) {
    for (CTradeSession* s = g_head; s; s = s->next) {
        if (s == session) return true;
    }
    return false;
}

// Walks to the null link at the end and fills it, which also covers the empty list. Sessions
// therefore stand in the order they were opened.
void Append(CTradeSession* session) {
    session->next = nullptr;
    CTradeSession** link = &g_head;
    while (*link)
        link = &(*link)->next;
    *link = session;
}

void Remove(CTradeSession* session) {
    // Works on the link that points to the session, so the head needs no case of its own. A
    // session not in the list changes nothing.
    for (CTradeSession** link = &g_head; *link; link = &(*link)->next) {
        if (*link == session) {
            *link = session->next;
            session->next = nullptr;
            return;
        }
    }
}

bool OfferItem(CMobile* target, CMobile* dropper, CItem* item) {
    // A trade container lives inside its trader: only players, whose leaving the world ends
    // their trades first, can hold one safely.
    if (!PlayerOf(target) || !PlayerOf(dropper) || target == dropper || !item) return false;
    for (CTradeSession* s = g_head; s; s = s->next) {
        // The direction counts: after A drops on B, B is first and A second, so A's next drop on B
        // joins this session, while B's drop on A does not match it.
        if (s->FirstTrader() == target && s->SecondTrader() == dropper && s->SecondContainer())
            return item->AddToContainer(s->SecondContainer(), Location(-1, -1, 0));
    }
    // The offer would lie in a trade container inside the dropper.
    if (!FitsDepthBound(*dropper, *item, 2)) return false;
    // The pointer is not kept here: the constructor puts the session in the list, and it lives
    // until it deletes itself or DeleteWhere does.
    new CTradeSession(target, dropper, item);
    return true;
}

void Request(CMobile* sender, int action, u32 containerSerial, u32 value) {
    for (CTradeSession* s = g_head; s; s = s->next) {
        const CContainer* a = s->FirstContainer();
        const CContainer* b = s->SecondContainer();
        if ((a && a->GetSerial() == containerSerial) || (b && b->GetSerial() == containerSerial)) {
            s->Request(sender, action, value);
            // The request may have deleted the session, so the loop must not go on to read its
            // next pointer.
            return;
        }
    }
}

// Deletes the first session that matches, until none does (a tear-down may end others).
template <class Matches>
bool DeleteWhere(Matches matches) {
    bool any = false;
    while (true) {
        CTradeSession* found = nullptr;
        for (CTradeSession* s = g_head; s && !found; s = s->next) {
            if (matches(*s)) found = s;
        }
        if (!found) return any;
        // The destructor unlinks the session, so each pass starts again from the head with one
        // fewer and never follows a pointer out of a deleted session.
        delete found;
        any = true;
    }
}

bool CancelFor(const CMobile* mobile) {
    return DeleteWhere([&](const CTradeSession& s) { return s.HasTrader(mobile); });
}

// Diagonal steps count as one: an offset of 2, 2 is distance 2 and keeps the trade, while 3, 0
// ends it. A trade with a trader who cannot be found is left alone.
void EndDistantTrades(const CMobile* mobile) {
    DeleteWhere([&](const CTradeSession& s) {
        const CMobile* a = s.FirstTrader();
        const CMobile* b = s.SecondTrader();
        return s.HasTrader(mobile) && a && b &&
               ChebyshevDistanceWrapped(a->GetWorldLocation(), b->GetWorldLocation()) >
                   kMaxTradeDistance;
    });
}

void ResendFor(CPlayer* player) {
    // Collected first because Resend may complete and delete a session. Contains compares
    // addresses only, so asking it about a deleted session reads nothing from it.
    std::vector<CTradeSession*> sessions;
    for (CTradeSession* s = g_head; s; s = s->next) {
        if (s->HasTrader(player)) sessions.push_back(s);
    }
    for (CTradeSession* s : sessions) {
        if (Contains(s)) s->Resend(player);
    }
}

void DeleteAll() {
    DeleteWhere([](const CTradeSession&) { return true; });
}

}  // namespace TradeSessionList
