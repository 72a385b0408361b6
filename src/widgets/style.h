#pragma once

class QWidget;
class QApplication;

namespace vk {

// Gives title bars (names containing "panNavBar") and action bars
// ("panAppBar") below root their role, so the style sheet draws them;
// widgets with a non-zero "tag" property keep their own look.
void restyleBars(QWidget *root);

// The program's style sheet: white title bars at the top, action bars in
// the button colour at the bottom, flat buttons inside them.
void applyProgramStyle(QApplication &app);

} // namespace vk
