// Work off the window's thread, in one idiom for every long job.

#ifndef KESTROW_CORE_BACKGROUNDWORK_H
#define KESTROW_CORE_BACKGROUNDWORK_H

#include <wx/event.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <atomic>
#include <iterator>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A job runs on a worker thread and hands its results over as it finds
// them; the owner's thread (the one that started it, running an event
// loop) takes them in batches, at most one batch every DeliveryInterval
// milliseconds, and then hears that the job ended. The first results and
// the last batch come at once, not at the next turn of the interval. A batch is handed over
// in slices that take about sliceTime each, however fast the machine, the
// event loop running between them, so that a large batch never holds the
// window long: the first slice is one result, and each next one as much
// weight as the last slice's pace fits into sliceTime. Stop cancels at
// once: the owner hears nothing more of that job, and the worker ends at
// its next look at Stopped(). The window thus answers at every moment, and
// never updates its views more than about ten times a second.
template <typename Result> class BackgroundWork : public wxEvtHandler
{
public:
    static const int DeliveryInterval = 100;

    // The worker's side: where results go, and whether to go on.
    class Channel
    {
    public:
        bool Stopped() const { return m_shared->stopped.load(std::memory_order_relaxed); }
        // Set once the job is stopped, for work on the worker that waits
        // for something else and looks at a flag to give up (a place's
        // work through WatchForGivingUp).
        const std::atomic<bool>* StopFlag() const { return &m_shared->stopped; }

        void Hand(Result result)
        {
            {
                const std::lock_guard<std::mutex> lock(m_shared->mutex);
                m_shared->pending.push_back(std::move(result));
            }
            if (!m_shared->handed.exchange(true))
                m_shared->Wake();
        }

    private:
        friend class BackgroundWork;
        struct Shared;
        explicit Channel(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
        std::shared_ptr<Shared> m_shared;
    };

    using Job = std::function<void(Channel&)>;
    // Called on the owner's thread: results in the order they were handed
    // over, slice by slice; after the last slice of each batch (when
    // given), to bring views up to date once; then, once, that the job
    // ended (not after Stop).
    struct Handlers
    {
        std::function<void(std::vector<Result>&)> results;
        std::function<void()> finished;
        std::function<void()> batchEnd = {};
        // What a result costs to take, relative to the others (the rows
        // of a folder, say); without it, each costs the same.
        std::function<size_t(const Result&)> weight = {};
    };

    // With no sliceTime, a batch is handed over whole.
    explicit BackgroundWork(Handlers handlers,
                            std::chrono::milliseconds sliceTime = std::chrono::milliseconds(0))
        : m_handlers(std::move(handlers)), m_sliceTime(sliceTime), m_timer(this), m_nextSlice(this)
    {
        Bind(wxEVT_TIMER, &BackgroundWork::OnTimer, this);
        Bind(wxEVT_THREAD, &BackgroundWork::OnWoken, this);
    }

    // Stops the job and waits for every worker to end.
    ~BackgroundWork() override
    {
        Stop();
        for (std::thread& worker : m_stopped)
            worker.join();
    }

    // Starts job on a worker of its own, after stopping the one running.
    void Start(Job job)
    {
        Stop();
        JoinEndedWorkers();
        m_shared = std::make_shared<typename Channel::Shared>();
        m_shared->owner = this;
        std::shared_ptr<typename Channel::Shared> shared = m_shared;
        m_worker = std::thread([shared, job = std::move(job)] {
            Channel channel(shared);
            job(channel);
            shared->ended.store(true);
            shared->Wake();
        });
        m_timer.Start(DeliveryInterval);
    }

    // Cancels the running job; nothing more of it is delivered.
    void Stop()
    {
        m_nextSlice.Stop();
        m_batch.clear();
        m_delivering = false;
        m_batchEndDue = false;
        if (!m_shared)
            return;
        m_shared->stopped.store(true);
        m_timer.Stop();
        m_stoppedShared.push_back(m_shared);
        m_stopped.push_back(std::move(m_worker));
        m_shared.reset();
    }

    bool Running() const { return m_shared != nullptr; }

private:
    // The job's results are taken before its end is looked at, so that
    // nothing handed over before the end is left behind. The handler may
    // stop the job or start another.
    void OnTimer(wxTimerEvent& event)
    {
        if (event.GetTimer().GetId() == m_nextSlice.GetId())
            DeliverSlice();
        else
            OnDeliveryDue();
    }

    // A worker handed its first results or ended: what the running job
    // handed over is taken now (a stopped job's wake-up takes the running
    // one's early, which does no harm).
    void OnWoken(wxThreadEvent&) { OnDeliveryDue(); }

    void OnDeliveryDue()
    {
        if (!m_shared || m_delivering)
            return;
        m_batchEnded = m_shared->ended.load();
        {
            const std::lock_guard<std::mutex> lock(m_shared->mutex);
            std::swap(m_batch, m_shared->pending);
        }
        m_taken = 0;
        m_delivering = true;
        m_sliceWeight = m_sliceTime.count() > 0 ? 0 : HUGE_VAL;
        DeliverSlice();
    }

    // Hands one slice of the batch over; the next follows on a timer of
    // its own, so that the event loop turns in between, and the views are
    // brought up to date in a turn of their own after the last.
    void DeliverSlice()
    {
        const std::shared_ptr<typename Channel::Shared> shared = m_shared;
        if (!shared || !m_delivering)
            return;
        if (m_batchEndDue) {
            m_batchEndDue = false;
            m_handlers.batchEnd();
            if (m_shared == shared)
                EndBatch();
            return;
        }
        const size_t first = m_taken;
        double weight = 0;
        while (m_taken < m_batch.size() && (m_taken == first || weight < m_sliceWeight))
            weight += WeightOf(m_batch[m_taken++]);
        const size_t count = m_taken - first;
        if (count > 0) {
            std::vector<Result> slice(std::make_move_iterator(m_batch.begin() + first),
                                      std::make_move_iterator(m_batch.begin() + m_taken));
            const auto start = std::chrono::steady_clock::now();
            m_handlers.results(slice);
            PaceNextSlice(weight, std::chrono::steady_clock::now() - start);
        }
        // The handler may have stopped the job or started another.
        if (m_shared != shared)
            return;
        if (m_taken < m_batch.size()) {
            m_nextSlice.StartOnce(1);
            return;
        }
        if (count > 0 && m_handlers.batchEnd) {
            m_batchEndDue = true;
            m_nextSlice.StartOnce(1);
            return;
        }
        EndBatch();
    }

    // The batch is all in; the end of the job is told once its last batch is.
    // A job that ended while the batch was taken woke the owner in vain:
    // what it handed last is taken now.
    void EndBatch()
    {
        m_batch.clear();
        m_delivering = false;
        if (!m_batchEnded) {
            if (m_shared->ended.load())
                OnDeliveryDue();
            return;
        }
        m_timer.Stop();
        m_worker.join();
        m_shared.reset();
        JoinEndedWorkers();
        m_handlers.finished();
    }

    double WeightOf(const Result& result) const
    {
        return m_handlers.weight ? static_cast<double>(m_handlers.weight(result)) : 1.0;
    }

    // As much weight as the pace of the last slice fits into sliceTime.
    void PaceNextSlice(double weight, std::chrono::steady_clock::duration took)
    {
        if (m_sliceTime.count() <= 0)
            return;
        const double perWeight = std::chrono::duration<double>(took).count() / weight;
        m_sliceWeight =
            std::chrono::duration<double>(m_sliceTime).count() / std::max(perWeight, 1e-9);
    }

    // Stopped workers are joined once they have ended by themselves.
    void JoinEndedWorkers()
    {
        for (size_t i = m_stopped.size(); i-- > 0;)
            if (m_stoppedShared[i]->ended.load()) {
                m_stopped[i].join();
                m_stopped.erase(m_stopped.begin() + static_cast<std::ptrdiff_t>(i));
                m_stoppedShared.erase(m_stoppedShared.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }

    Handlers m_handlers;
    std::chrono::milliseconds m_sliceTime;
    double m_sliceWeight = 0; // of the next slice; 0: one result
    wxTimer m_timer;
    wxTimer m_nextSlice;
    std::vector<Result> m_batch; // being handed over
    size_t m_taken = 0;
    bool m_delivering = false;
    bool m_batchEndDue = false; // the views are to be brought up to date next
    bool m_batchEnded = false;  // the job had ended when the batch was taken
    std::shared_ptr<typename Channel::Shared> m_shared;
    std::thread m_worker;
    std::vector<std::thread> m_stopped;
    std::vector<std::shared_ptr<typename Channel::Shared>> m_stoppedShared;
};

// The results handed over since the last delivery, and how the job
// stands; shared by the owner and the worker.
template <typename Result> struct BackgroundWork<Result>::Channel::Shared
{
    std::mutex mutex;
    std::vector<Result> pending;
    std::atomic<bool> stopped{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> handed{false}; // the first result is handed over
    // Joins its workers before it goes, and an event queued for a handler
    // is dropped with it, so a worker may wake it at any time.
    wxEvtHandler* owner = nullptr;

    // Has the owner take the results now.
    void Wake() { wxQueueEvent(owner, new wxThreadEvent()); }
};

#endif
