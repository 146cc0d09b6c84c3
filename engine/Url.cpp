/*
 * Derives a URL's file name from its object, raw or decoded, and compares two URLs by scheme, port
 * and server, ignoring the server's case.
 */
#include "engine/Url.h"

#include "engine/PercentEscapes.h"

QString CUrl::GetFileName() const
{
    // lastIndexOf gives -1 when there is no slash, so the +1 keeps the whole object.
    const QStringView name = QStringView(m_strObject).sliced(m_strObject.lastIndexOf(u'/') + 1);
    const qsizetype query = name.indexOf(u'?');
    return (query >= 0 ? name.first(query) : name).toString();
}

QString CUrl::GetDecodedFileName() const
{
    return DecodedNameEscapes(GetFileName());
}

bool CUrl::IsSameOrigin(const CUrl& other) const
{
    return m_nServiceType == other.m_nServiceType && m_nPort == other.m_nPort
        && m_strServer.compare(other.m_strServer, Qt::CaseInsensitive) == 0;
}
