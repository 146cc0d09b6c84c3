#pragma once

#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// What a test itself reads from an X server, as another client: the window
// manager's work area and a window's place with its frame.
class ServerView
{
public:
    explicit ServerView(const QString& display);
    ~ServerView();
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    bool IsConnected() const { return m_root != XCB_NONE; }

    // The first desktop's work area as the window manager announces it.
    QRect WorkArea() const;
    // The window with its frame, on the root; empty until the manager has framed it.
    QRect FrameRect(xcb_window_t window) const;

private:
    std::vector<uint32_t> Cardinals(xcb_window_t window, const char* name, uint32_t count) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

// "x,y wxh", for messages.
QString RectText(const QRect& rect);
