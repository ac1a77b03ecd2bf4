#pragma once
// The triggers of an account transfer, fired on the object a transfer builtin names: the
// answer to a transfer (transresponse) and the check of an account (transaccountcheck). Each
// hands over the player's serial and a flag (0 for the answer, 1 for the check) and answers
// the dispatch's result: 0 when a handler refused, else 1.
class CItem;
class CPlayer;

int SendTransferResponse(CItem* object, CPlayer* player);
int SendTransferAccountCheck(CItem* object, CPlayer* player);
