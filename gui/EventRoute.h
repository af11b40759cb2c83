// Connecting and disconnecting a window's events from one list.

#ifndef KESTROW_GUI_EVENTROUTE_H
#define KESTROW_GUI_EVENTROUTE_H

#include <wx/event.h>

// Binds or unbinds one handler, so that a window connects and disconnects
// its events from one list of routes.
template <typename EventTag, typename Handler, typename Sink>
void Route(bool connect, wxEvtHandler* source, const EventTag& type, Handler handler, Sink* sink)
{
    if (connect)
        source->Bind(type, handler, sink);
    else
        source->Unbind(type, handler, sink);
}

// The same for the events of one window id that reach source.
template <typename EventTag, typename Handler, typename Sink>
void RouteId(bool connect, wxEvtHandler* source, const EventTag& type, int id, Handler handler,
             Sink* sink)
{
    if (connect)
        source->Bind(type, handler, sink, id);
    else
        source->Unbind(type, handler, sink, id);
}

#endif
