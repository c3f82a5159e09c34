/*
 * Keeps a single KTPlayUtil, made on first use, and manages its reference to the leaderboard
 * array.
 */
#include "app/KTPlayUtil.h"

namespace {
KTPlayUtil*& Slot() {
    static KTPlayUtil* util = nullptr;
    return util;
}
}  // namespace

KTPlayUtil* KTPlayUtil::GetInstance() {
    auto*& util = Slot();
    if (!util) {
        util = new KTPlayUtil();
        util->CheckIsCanUsedKT();
    }
    return util;
}

void KTPlayUtil::ResetForTest() {
    if (Slot()) Slot()->release();
    Slot() = nullptr;
}

KTPlayUtil::~KTPlayUtil() {
    if (learderboardDataArray_) learderboardDataArray_->release();
}

// Retaining before releasing keeps the array alive when the same one is set again; null just drops
// it.
void KTPlayUtil::setLearderboardDataArray(eng::RefArray* a) {
    if (a) a->retain();
    if (learderboardDataArray_) learderboardDataArray_->release();
    learderboardDataArray_ = a;
}
