/*
 * Reads, over an xcb connection of its own, what the window manager publishes about the screen and
 * about one window, as any other client would see it. The constructor records the first screen's
 * root only when the connection came up without error, and IsConnected rests on that root.
 * WorkArea and FrameRect both read their numbers through Cardinals, which interns the atom and
 * fetches a 32-bit CARDINAL property. Every xcb reply is held in a ReplyPtr, so it is freed on
 * each return path. RectText formats a rectangle for assertion messages.
 */
#include "support/ServerView.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands each reply to the caller in memory from malloc, so this pointer releases it with
// std::free whichever way the function returns.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

// xcb_connect returns a connection object even when it fails, which is why the destructor
// disconnects it without a check.
ServerView::ServerView(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
{
    if (!xcb_connection_has_error(m_connection))
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

ServerView::~ServerView()
{
    xcb_disconnect(m_connection);
}

QRect ServerView::WorkArea() const
{
    // _NET_WORKAREA holds four cardinals per desktop, so asking for 4 reads only the first
    // desktop's x, y, width and height; anything shorter gives an empty rectangle.
    const std::vector<uint32_t> area = Cardinals(m_root, "_NET_WORKAREA", 4);
    return area.size() == 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

QRect ServerView::FrameRect(xcb_window_t window) const
{
    const std::vector<uint32_t> extents = Cardinals(window, "_NET_FRAME_EXTENTS", 4); // left, right, top, bottom
    // The geometry gives the client's size only; its position is taken from the translation below.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
    // Translating the client's own (0,0) to the root gives its place on the screen, whatever
    // parent the manager has put it in.
    const ReplyPtr<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                                        nullptr),
        &std::free);
    // Before the manager has set _NET_FRAME_EXTENTS, or when a request fails, the result is an
    // empty rectangle.
    if (extents.size() != 4 || !geometry || !origin)
        return {};
    const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // Example: origin (100,50), size 640x480, extents left 2, right 2, top 20, bottom 2 give
    // adjusted(-2,-20,2,2), which is 98,30 644x502.
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

std::vector<uint32_t> ServerView::Cardinals(xcb_window_t window, const char* name, uint32_t count) const
{
    // With only_if_exists set, an atom no client has interned comes back as XCB_NONE, so a
    // property nobody set yields an empty vector without creating the atom.
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_NONE)
        return {};
    const ReplyPtr<xcb_get_property_reply_t> property(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, count),
                               nullptr),
        &std::free);
    // A missing property comes back with format 0 and is refused here along with any property of 8
    // or 16 bits.
    if (!property || property->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    // The value length is counted in bytes, so dividing by 4 gives the number of 32-bit values;
    // for example 16 bytes give 4 values.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(property.get()) / 4);
}

QString RectText(const QRect& rect)
{
    // For example QRect(98,30,644,502) gives "98,30 644x502".
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
