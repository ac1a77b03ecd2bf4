#pragma once
// The one seam the client's link has for test programs: a poll splice, run on the client's
// thread after every poll of every link (ClientLink::Poll). A test program that runs the
// whole game sets one before the client starts (a static initialiser of its own) to splice a
// scripted service into the link: it sets the link's send tap for the service's packet ids
// and hands the client the service's packets through the link's dispatcher. The game sets
// none, and nothing outside the program's code can set one.
class ClientLink;

using LinkPollSplice = void (*)(ClientLink& link);
// Null (the game's) runs none. Set before the client thread starts and left as set.
void SetLinkPollSplice(LinkPollSplice splice);
