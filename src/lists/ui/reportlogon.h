#pragma once

#include "lists/reportengine/reportengine.h"

namespace vk {

struct StartupSettings;

// The logon of the report forms, from the connection settings of VARNIK.INI.
report::LogonInfo ReportLogon(const StartupSettings &settings);

} // namespace vk
