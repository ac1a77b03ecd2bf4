#pragma once
// The world's scenery saved beside its objects: the statics (made and removed in play by
// createStatic, god-mode edits and the world-building tools) and the terrain edits (setTile,
// setElevation, god-mode terrain edits, an EScript's mounds). Each lives in a save file of its
// own beside the world save (world_save.h): the statics save `zqdemo.sta` holds every cell's
// statics; the terrain save `zqdemo.ter` holds the terrain of every cell edited since the
// map file was read (kTerrainRecordSize bytes: its 64 tiles in row order, each a u16 tile and
// an s8 altitude; the other cells' records are empty).
//
// A save writes a scenery file only when what it would hold changed since it was last read or
// written; the world save then names the scenery files it goes with by their digests (0: the
// data archive's own). The scenery is written first and the world save last, so the world
// save is what commits a save: a crash before it leaves the last world save, which names the
// scenery it was written with. That file is kept until a world save naming another has been
// written: a scenery file about to replace the one the world save names keeps it as
// `<name>.prev`. A load reads the scenery the world save names, from its own name or from
// `.prev`; when neither holds it, the load fails naming both. So the objects of one save
// are never read with the scenery of another. Without a world save the data archive's
// scenery is read (a scenery file left beside no world save belongs to none); a world save of
// the form before the links reads what lies beside it.
#include <string>

#include "platform/save_file.h"
#include "platform/types.h"
#include "server/world/persistence/world_save.h"

inline constexpr size_t kTerrainRecordSize = 64 * 3;

// The terrain save's pair: the edited cells' terrain.
SectorPair BuildTerrainPair();
// Lays a terrain save's pair over the terrain read from the map file, marking its cells
// edited. False, applying nothing, when a record is neither empty nor kTerrainRecordSize bytes
// or lies outside the data (`why` says which).
bool ApplyTerrainPair(const SectorPair& pair, std::string* why);

// The saved scenery the load reads, given the world save it read (null: none; its header's
// links name the scenery). 0 with `pair` filled and `fromSave` set when a scenery save is to
// be read, 0 with `fromSave` clear when the data archive's is, -1 with `error` naming the
// files when the world save names a scenery save that is not there.
int ReadSavedScenery(const char* tag, const SaveFileHeader* world, SectorPair& pair,
                     bool& fromSave, std::string* error);
// After the load placed the scenery (statics and terrain, from the saves it named or the
// archive): what they hold now is what the world save on disk goes with.
void NoteSceneryLoaded(const SaveFileHeader* world);
// The scenery is no longer the loaded world's (it was destroyed, or a test starts over).
void ForgetScenery();

// Writes the scenery saves whose contents changed since they were last read or written, and
// gives the links the world save must carry. 0, or 1 with the reason: then the world save
// must not be written (the last one and the scenery it names stay as they were).
int SaveChangedScenery(SaveLinks& links, std::string* error,
                       platform::FileOps& ops = platform::SystemFileOps());
// A world save naming `links` was written: the scenery files it no longer names go.
void NoteWorldSaveCommitted(const SaveLinks& links,
                            platform::FileOps& ops = platform::SystemFileOps());

// Where a scenery file's predecessor is kept while the world save still names it.
std::string KeptSceneryPath(const std::string& path);
