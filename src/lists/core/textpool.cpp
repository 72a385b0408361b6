/*
 * Stores each distinct text once in fixed-size blocks and hands out views into them; the set of
 * views serves both lookup and deduplication.
 */
#include "textpool.h"

#include <algorithm>

namespace vk {

QStringView TextPool::intern(QStringView text)
{
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd())
        return *found;
    char16_t *at = nullptr;
    if (text.size() > kBlock) {
        // A text longer than a block has one of its own.
        m_long.push_back(std::make_unique<char16_t[]>(text.size()));
        at = m_long.back().get();
    } else {
        // When the rest of the current block is too small, a new block starts and the leftover
        // space stays unused.
        if (m_blocks.empty() || text.size() > kBlock - m_used) {
            m_blocks.push_back(std::make_unique<char16_t[]>(kBlock));
            m_used = 0;
        }
        at = m_blocks.back().get() + m_used;
        m_used += text.size();
    }
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    const QStringView kept(at, text.size());
    m_texts.insert(kept);
    return kept;
}

} // namespace vk
