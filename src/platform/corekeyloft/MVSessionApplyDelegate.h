#pragma once

#include <QtGlobal>

#include <functional>

// Told by the session while it applies changesets that arrived by sync. Calls come from
// any thread. The completion of willApplyChangesetsOfSize must run exactly once.
class MVSessionApplyDelegate {
public:
    virtual ~MVSessionApplyDelegate() = default;
    virtual void willApplyChangesetsOfSize(quint64, std::function<void()> completion) { completion(); }
    virtual void numberOfChangesetBytesApplied(quint64) {}
    virtual void finishedApplyingChangeset() {}
};
