/*
 * Runs a read at once on the shared connection or on a detached thread with a reader of its own,
 * and lets a queued answer through only while its generation is still the latest.
 */
#include "stats/win32/BackgroundRead.h"

#include <exception>
#include <string>
#include <thread>

#include "common/CallQueue.h"
#include "engine/DiskDB.h"
#include "stats/QueryScope.h"

// The workers share ownership of the state, so it is still there when a late answer looks at this
// flag.
TBackgroundRead::~TBackgroundRead() { FState->Alive = false; }

void TBackgroundRead::Start(TRead Read) {
  const uint64_t Generation = ++FState->Generation;
  const std::string File = DiskDB->FileName();
  if (!TUsageReader::Reaches(File)) {
    FState->Busy = false;
    TAnswer Answer;
    {
      TQueryScope Scope(*DiskDB);
      Answer = Read(*DiskDB, DiskDB->SummaryReady());
    }
    Answer();
    return;
  }
  FState->Busy = true;
  std::thread([State = FState, File, Read = std::move(Read), Generation] {
    TAnswer Answer;
    std::exception_ptr Error;
    try {
      TUsageReader Reader(File);
      Reader.Open();
      Reader.BeginTrans();  // one snapshot of all the rows
      Answer = Read(Reader, Reader.SummaryCurrent());
      Reader.CommitTrans();
    } catch (...) {
      Error = std::current_exception();
    }
    try {
      Queue([State, Answer = std::move(Answer), Error, Generation] {
        // After reads 1 and 2 the counter is 2: answer 1 returns here and leaves Busy set, since
        // read 2 is still awaited.
        if (!State->Alive || State->Generation != Generation) return;
        State->Busy = false;
        if (!Error) return Answer();
        if (!State->OnError) std::rethrow_exception(Error);
        State->OnError(Error);
      });
    } catch (...) {
      // The program is ending: nobody waits for the answer.
    }
  }).detach();
}
