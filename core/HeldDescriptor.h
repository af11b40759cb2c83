// An open file descriptor that closes itself when it goes.

#ifndef KESTROW_CORE_HELDDESCRIPTOR_H
#define KESTROW_CORE_HELDDESCRIPTOR_H

#include <unistd.h>

// Holds a descriptor (-1 for none) and closes it when it goes; held where
// one is opened, so that no path out of the function leaves it open.
class HeldDescriptor
{
public:
    explicit HeldDescriptor(int fd) : m_fd(fd) {}
    ~HeldDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

#endif
