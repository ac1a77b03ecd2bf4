#pragma once
// Secure trades: two players trade through one trade container each, held inside its trader
// and shown to both in a trade window. Each trader puts offers into his own container and sets
// his accept flag; when both are set each container's contents go to the other trader. Any
// change of an offer clears both flags. Closing the window, the traders' walking more than 2
// tiles apart, a trader's leaving the world or deleting a trade container ends the session
// and every offer goes back to its owner.
//
// Sessions live in memory only: the shutdown ends them all before the final save, so no offer
// is saved inside a trade container then. A save written while trades are open (the periodic
// one) keeps the containers with their traders; the load hands their offers back.
#include <vector>

#include "platform/types.h"

class CContainer;
class CItem;
class CMobile;
class CPlayer;

inline constexpr int kTradeContainerGraphic = 7774;

// The 0x6F actions.
enum TradeAction : int { kTradeOpen = 0, kTradeClose = 1, kTradeAccept = 2 };

class CTradeSession {
public:
    // Opens the session between the target and the dropper (each gets his trade container and
    // the window) and puts the item into the dropper's container.
    CTradeSession(CMobile* target, CMobile* dropper, CItem* item);
    // The tear-down: what is left in the containers goes back to its owners, both traders are
    // told the trade closed, and both containers are deleted.
    ~CTradeSession();
    CTradeSession(const CTradeSession&) = delete;
    CTradeSession& operator=(const CTradeSession&) = delete;

    // Stores both accept flags; both set completes the trade (and deletes the session).
    // Otherwise both traders are sent the flags, each his own first.
    void SetAccepted(int first, int second);
    // Each container's contents to the other trader (his pack when he can carry it, else at
    // his feet); then the session is deleted.
    void Complete();
    // A trader's request from the window (0x6F): close, or set the sender's own flag. A sender
    // who is not one of the two traders is refused (logged once).
    void Request(CMobile* sender, int action, u32 value);
    // The player's window again (world entry): both mobiles' contents, the window, the flags
    // and both containers' contents.
    void Resend(CPlayer* player);

    CContainer* FirstContainer() const { return first_; }
    CContainer* SecondContainer() const { return second_; }
    CMobile* FirstTrader() const;
    CMobile* SecondTrader() const;
    int FirstAccept() const { return firstAccept_; }
    int SecondAccept() const { return secondAccept_; }
    bool HasTrader(const CMobile* mobile) const;
    // An offer changed: both flags go back to 0 (nothing while the session ends).
    void OfferChanged();
    // The traders that are players (those who see the offers).
    std::vector<CPlayer*> Players() const;
    // A trade container being destroyed by other means than the tear-down: the tear-down
    // empties it but leaves its deletion to whoever destroys it.
    void ForgetContainer(CContainer* container);

    CTradeSession* next = nullptr;

private:
    void SendAccepts();
    void ReturnContents(CContainer* container, u32 owner);

    CContainer* first_ = nullptr;
    CContainer* second_ = nullptr;
    u32 firstTrader_ = 0;
    u32 secondTrader_ = 0;
    int firstAccept_ = 0;
    int secondAccept_ = 0;
    bool ending_ = false;
};

// A trade container read back from a save written while its trade was open (no session is
// restored): its offers go to its trader's pack (his feet when he cannot carry them) and the
// container goes. Answers whether the object was such a container.
bool ReturnLoadedTradeOffers(CItem* object);

namespace TradeSessionList {

// The item the dropper dropped onto the target (already out of the world): into the session
// the target opened with the dropper as second trader, else into a new session. Only players
// trade: false (nothing done, the caller bounces the item) for anyone else, and for an item
// whose contents would lie deeper than kMaxContainerDepth in the trade container.
bool OfferItem(CMobile* target, CMobile* dropper, CItem* item);
// A trader's 0x6F request for the trade container of that serial (the first session holding
// it); nothing when there is none.
void Request(CMobile* sender, int action, u32 containerSerial, u32 value);
// Ends every session in which the mobile trades; whether there was one.
bool CancelFor(const CMobile* mobile);
// Ends the player's sessions whose traders stand more than 2 tiles apart.
void EndDistantTrades(const CMobile* mobile);
// Sends the player his open trade windows again.
void ResendFor(CPlayer* player);
// Ends every session (the shutdown, before the final save).
void DeleteAll();

CTradeSession* First();
bool Contains(const CTradeSession* session);
// Used by the sessions themselves.
void Append(CTradeSession* session);
void Remove(CTradeSession* session);

}  // namespace TradeSessionList
