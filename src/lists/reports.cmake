# The report engine: report forms, their formula language, the run against
# the database and the finished document. No widgets.
add_library(vk_reportengine STATIC
  reportengine/reporterror.h
  reportengine/reportvalue.h reportengine/reportvalue.cpp
  reportengine/reportformula.h reportengine/reportformula.cpp
  reportengine/reportdefinition.h reportengine/reportdefinition.cpp
  reportengine/reportrun.h reportengine/reportrun.cpp
  reportengine/reportdocument.h reportengine/reportdocument.cpp
  reportengine/reportengine.h reportengine/reportengine.cpp
)
target_link_libraries(vk_reportengine PUBLIC vk_db Qt6::Gui)

# The reports page's rules (filters, templates, table redirection) and the
# SQL script runner, without any window.
add_library(vk_reports STATIC
  core/reportselection.h core/reportselection.cpp
  core/reporttemplates.h core/reporttemplates.cpp
  core/sqlscript.h core/sqlscript.cpp
)
target_link_libraries(vk_reports PUBLIC vk_reportengine)

# The pages "Auswertungen" and "SQL-Scripts" with the report window.
add_library(vk_reports_ui STATIC
  ui/reportlogon.h ui/reportlogon.cpp
  ui/reportfilelistbox.h ui/reportfilelistbox.cpp
  ui/reportviewer.h ui/reportviewer.cpp
  ui/reportspage.h ui/reportspage.cpp
  ui/sqlscriptspage.h ui/sqlscriptspage.cpp
)
target_link_libraries(vk_reports_ui PUBLIC vk_reports vk_widgets Qt6::PrintSupport)
