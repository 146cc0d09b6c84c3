/*
 * Checks that CSetAsideDownloads can take the stub lock of each running download it holds, waiting
 * for a stub write that is already under way. SetAside builds a download in the running or ended
 * state and adds it for good. HeldElsewhere probes a mutex from another thread to tell whether it
 * is locked. The test holds one download's stub lock in a worker thread, calls LockRunningStubs,
 * and then checks which locks stay held.
 */
#include "engine/HttpDownloader.h"
#include "mainframe/SetAsideDownloads.h"
#include "mainframe/core/DownloadItem.h"
#include "support/DownloadBuilder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Set aside for good, as the exit does: never destroyed.
CHttpDownloader& SetAside(bool running)
{
    auto* item = new CDownloadItem;
    item->m_pDownloader = new CHttpDownloader(u"http://127.0.0.1:9/x", TestEnvironment::root(), item);
    DownloadBuilder(*item->m_pDownloader).SetRunning(running ? 1 : 0);
    CSetAsideDownloads::Add(item);
    // The item is never freed, so the returned reference stays valid for the whole test.
    return *item->m_pDownloader;
}

bool HeldElsewhere(std::mutex& mutex)
{
    // Calling try_lock from a thread that already owns a std::mutex is undefined, so the probe
    // runs on a new thread.
    return std::async(std::launch::async, [&mutex] {
        if (!mutex.try_lock())
            return true;
        mutex.unlock();
        return false;
    }).get();
}

} // namespace

TEST(SetAsideDownloads, TheStubLocksOfTheRunningDownloadsAreTakenOnceTheirWritesEnd)
{
    CHttpDownloader& writing = SetAside(true);
    CHttpDownloader& idle = SetAside(true);
    CHttpDownloader& ended = SetAside(false);
    std::promise<void> locked;
    std::thread worker([&] {
        std::lock_guard stub(DownloadBuilder(writing).StubLock()); // a stub write under way
        locked.set_value();
        // The worker holds the lock for 100 ms, so LockRunningStubs has to wait for the release
        // before it can take the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    locked.get_future().wait();
    CSetAsideDownloads::LockRunningStubs(std::chrono::seconds(2), std::chrono::seconds(5));
    worker.join();
    // Taken by LockRunningStubs and still held after it returns.
    EXPECT_TRUE(HeldElsewhere(DownloadBuilder(writing).StubLock()));
    EXPECT_TRUE(HeldElsewhere(DownloadBuilder(idle).StubLock()));
    EXPECT_FALSE(HeldElsewhere(DownloadBuilder(ended).StubLock())) << "a download that ended writes no stub";
}
