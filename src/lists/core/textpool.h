#pragma once

#include <QSet>
#include <QStringView>

#include <memory>
#include <vector>

namespace vk {

// Texts kept once each, packed into large blocks that stay where they are.
// A whole store's list looks up hundreds of thousands of article and
// inventory numbers; kept as views into the pool, a key costs its letters
// and a few bytes instead of a heap block of its own.
class TextPool
{
public:
    TextPool() = default;
    TextPool(TextPool &&) noexcept = default;
    TextPool &operator=(TextPool &&) noexcept = default;
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The pool's view of the text, kept now if it was not; valid while the
    // pool lives.
    QStringView intern(QStringView text);
    bool contains(QStringView text) const { return m_texts.contains(text); }
    qsizetype size() const { return m_texts.size(); }

private:
    static constexpr qsizetype kBlock = 1 << 16;

    QSet<QStringView> m_texts;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<std::unique_ptr<char16_t[]>> m_long;
    qsizetype m_used = 0;
};

} // namespace vk
