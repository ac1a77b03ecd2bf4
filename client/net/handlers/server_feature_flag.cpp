/*
 * Keeps one global flag, reduced to bit 0 when set: 3 stores 1, 2 stores 0.
 */
#include "client/net/handlers/server_feature_flag.h"

namespace {
int g_featureFlag = 0;
}  // namespace

void SetServerFeatureFlag(u16 value) {
    g_featureFlag = value & 1;
}

int GetServerFeatureFlag() {
    return g_featureFlag;
}
