/*
 * Serialises terrain sets, vertices and polygons, each into one string, as labelled text or as
 * packed little-endian bytes. Every writer puts the record count first and then the records,
 * keeping no state between calls. Packed vertices and points name their set by its index, while
 * the text form looks the name up, so `sets` must be the list those indexes were made for. Names
 * go through one of two helpers: one makes a single word for text, the other fills a field of
 * fixed size.
 */
#include "tools/content_builder/world_building_files.h"

#include <algorithm>
#include <cstdio>

namespace world_building {

namespace {

// Low byte first, whatever the host's own order. Bits above the sixteenth are dropped, so -2 cast
// to u32 comes out as FE FF.
void PutU16(std::string& out, u32 v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, u32 v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// The name is cut to kNameBytes - 1 bytes, so at least one zero byte ends the field however long
// the name is.
void PutName(std::string& out, const std::string& name) {
    std::string field = name.substr(0, kNameBytes - 1);
    field.resize(kNameBytes, '\0');
    out += field;
}
// "old forest" becomes "old_forest", and an empty name becomes "_" so that the word after the
// label is never absent.
std::string TextName(const std::string& name) {
    std::string out = name.empty() ? "_" : name;
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

}  // namespace

std::string WriteSets(const std::vector<TerrainSet>& sets, bool text) {
    std::string out;
    if (text) {
        out = "NumSets " + std::to_string(sets.size());
        for (const TerrainSet& s : sets) {
            out += "\nSet      " + TextName(s.name) + "\nType     " + SetTypeWord(s.type) +
                   "\nColor    " + std::to_string(s.colour) + "\nHue      " +
                   std::to_string(s.hue) + "\n" + "Members  " + std::to_string(s.members.size()) +
                   "\n";
            // Oldest first, so that the reader's list comes out in the same order.
            for (auto m = s.members.rbegin(); m != s.members.rend(); ++m)
                out += "  Name   " + TextName(m->name) + "\n    Type " +
                       MemberWordOfKind(s.type, m->kind) + "\n    Tile " + std::to_string(m->tile) +
                       "\n";
        }
        return out;
    }
    PutU32(out, static_cast<u32>(sets.size()));
    for (const TerrainSet& s : sets) {
        PutU32(out, static_cast<u32>(s.type));
        // Hue comes before colour here, the other way round from the text form.
        PutU16(out, s.hue);
        PutU16(out, s.colour);
        PutName(out, s.name);
        PutU32(out, static_cast<u32>(s.members.size()));
        for (auto m = s.members.rbegin(); m != s.members.rend(); ++m) {
            PutU32(out, static_cast<u32>(m->kind));
            PutU32(out, static_cast<u32>(m->tile));
            PutName(out, m->name);
        }
    }
    return out;
}

std::string WriteVertices(const std::vector<Vertex>& vertices, const std::vector<TerrainSet>& sets,
                          bool text) {
    std::string out;
    // An index outside the list, such as -1, gives "_" instead of reading past the vector. The
    // packed form writes the index unchecked.
    const auto setName = [&](int index) {
        return index >= 0 && index < static_cast<int>(sets.size())
                   ? TextName(sets[static_cast<size_t>(index)].name)
                   : std::string("_");
    };
    if (text) {
        out = "NumVertices " + std::to_string(vertices.size());
        for (auto v = vertices.rbegin(); v != vertices.rend(); ++v) {
            char line[160];
            std::snprintf(
                line, sizeof line, "\nVertex %d\n  Set  %s\n  xy   %d %d\n  nswe %d %d %d %d\n",
                v->id, setName(v->set).c_str(), v->x, v->y, v->north, v->south, v->west, v->east);
            out += line;
        }
        return out;
    }
    PutU32(out, static_cast<u32>(vertices.size()));
    for (auto v = vertices.rbegin(); v != vertices.rend(); ++v) {
        // A packed vertex takes 28 bytes: two positions of 2 bytes, then six numbers of 4. The set
        // precedes the id here, while the text starts with the id.
        PutU16(out, static_cast<u32>(v->x));
        PutU16(out, static_cast<u32>(v->y));
        for (const int f : {v->set, v->id, v->north, v->south, v->west, v->east})
            PutU32(out, static_cast<u32>(f));
    }
    return out;
}

std::string WritePolygons(const std::vector<Polygon>& polygons, const std::vector<TerrainSet>& sets,
                          bool text) {
    std::string out;
    if (text) {
        out = "NumPolies " + std::to_string(polygons.size());
        for (const Polygon& p : polygons) {
            out += "\nClosed    " + std::to_string(p.closed ? 1 : 0) + "\nNumPoints " +
                   std::to_string(p.points.size()) + "\n";
            // Only the points are turned round, last first; the polygons themselves keep the order
            // of the vector.
            for (auto q = p.points.rbegin(); q != p.points.rend(); ++q) {
                const std::string name = q->set >= 0 && q->set < static_cast<int>(sets.size())
                                             ? TextName(sets[static_cast<size_t>(q->set)].name)
                                             : std::string("_");
                out += "  x y set " + std::to_string(static_cast<int>(q->x)) + " " +
                       std::to_string(static_cast<int>(q->y)) + " " + name + "\n";
            }
        }
        return out;
    }
    PutU32(out, static_cast<u32>(polygons.size()));
    for (const Polygon& p : polygons) {
        // The point count precedes the closed flag here, the reverse of the text form.
        PutU32(out, static_cast<u32>(p.points.size()));
        PutU32(out, p.closed ? 1u : 0u);
        for (auto q = p.points.rbegin(); q != p.points.rend(); ++q) {
            // Going through s32 drops any fraction and gives a negative position its two's
            // complement bits.
            PutU32(out, static_cast<u32>(static_cast<s32>(q->x)));
            PutU32(out, static_cast<u32>(static_cast<s32>(q->y)));
            PutU32(out, static_cast<u32>(q->set));
        }
    }
    return out;
}

}  // namespace world_building
