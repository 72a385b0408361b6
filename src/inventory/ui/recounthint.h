#pragma once

#include <QLabel>

namespace vk {

// The hint of the capture page that the article looked up is to be counted
// again ("Nachzählung angefordert"): hidden until a lookup finds an open
// recount.
class RecountHint : public QLabel
{
    Q_OBJECT

public:
    explicit RecountHint(QWidget *parent = nullptr);
};

} // namespace vk
