# Puts the parts of the option explorer into its template, explorer.html:
# each line "@part NAME@" becomes the content of that part. The scripts go
# into script elements, so none of them may hold "</script".
#   cmake -DSOURCE_DIR=... -DMODULE=module.js -DPAGE=out.html -P assemble.cmake
file(READ ${SOURCE_DIR}/explorer.html page)
file(READ ${SOURCE_DIR}/explorer.css style)
file(READ ${SOURCE_DIR}/page.js page_script)
file(READ ${SOURCE_DIR}/worker.js worker_script)
file(READ ${MODULE} module)

foreach(part style page_script worker_script module)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${part} holds \"</script\" and cannot go into the page")
  endif()
  string(FIND "${page}" "@part ${part}@" place)
  if(place EQUAL -1)
    message(FATAL_ERROR "explorer.html has no place for ${part}")
  endif()
  string(REPLACE "@part ${part}@" "${${part}}" page "${page}")
endforeach()
file(WRITE ${PAGE} "${page}")
