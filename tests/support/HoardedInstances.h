// The system's limit on watching, reached for real.

#ifndef KESTROW_TESTS_HOARDEDINSTANCES_H
#define KESTROW_TESTS_HOARDEDINSTANCES_H

#include <cerrno>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

// Takes every inotify instance the system still gives this user, and gives
// them back at the end: a real limit, not a pretended one.
class HoardedInstances
{
public:
    HoardedInstances()
    {
        for (int fd; (fd = inotify_init1(IN_CLOEXEC)) >= 0;)
            m_fds.push_back(fd);
        m_refusal = errno;
    }
    ~HoardedInstances()
    {
        for (int fd : m_fds)
            close(fd);
    }
    HoardedInstances(const HoardedInstances&) = delete;
    HoardedInstances& operator=(const HoardedInstances&) = delete;
    int Refusal() const { return m_refusal; }

private:
    std::vector<int> m_fds;
    int m_refusal = 0;
};

#endif
