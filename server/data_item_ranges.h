#pragma once
// One numbering of every item of world data the editing protocol may change, under which a
// change is recorded: consecutive ranges from 299592 for art (one number an art), tile data
// (a block of 32 records; land blocks 0-511, item blocks from 512), animation data (a block of
// 8), hues (a block of 8), regions (one a region number), 50 unused, multis (one a
// definition), terrain sectors (one a sector of 8 x 8 cells) and statics sectors. The two
// sector ranges take (width / 8) x (height / 8) numbers each, from the world's size; the
// sector grid lays them out when it is made.
struct DataItemRanges {
    int art = 299592;
    int tileData = 365128;
    int animData = 366152;
    int hues = 368200;
    int regions = 368328;
    int unused = 376520;
    int multis = 376570;
    int terrainSectors = 380666;
    int staticsSectors = 380666;
    int end = 380666;  // the first free number
};

void InitDataItemRanges(int width, int height);
const DataItemRanges& GetDataItemRanges();
