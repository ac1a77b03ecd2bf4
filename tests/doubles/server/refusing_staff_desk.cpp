/*
 * Registers RefusingStaffDesk against SetStaffDesk as a side effect of initialising a constant.
 */
#include "tests/doubles/server/refusing_staff_desk.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<RefusingStaffDesk>(&SetStaffDesk);
}  // namespace
