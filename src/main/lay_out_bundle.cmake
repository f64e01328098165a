# Lays out the resource folder beside the built program as an installed one
# has it:  bundle/node/node             Node.js (a link; NODE_NAME names it,
#                                       node.exe on Windows)
#          bundle/engine/...            the engine stand-in
#          bundle/engine/dist/...       the built web interface
# Run with -DBUNDLE=<folder> -DNODE=<node program> -DENGINE=<engine sources>
# -DDIST=<built interface>. A missing engine or interface is left out with a
# notice, so the program still builds before they exist.
if(NOT NODE_NAME)
  set(NODE_NAME node)
endif()
file(MAKE_DIRECTORY "${BUNDLE}/node")
file(CREATE_LINK "${NODE}" "${BUNDLE}/node/${NODE_NAME}" SYMBOLIC)

file(REMOVE_RECURSE "${BUNDLE}/engine")
if(EXISTS "${ENGINE}/quillanthorpe.mjs")
  file(COPY "${ENGINE}/" DESTINATION "${BUNDLE}/engine" PATTERN "node_modules" EXCLUDE
       PATTERN "test" EXCLUDE)
else()
  message(NOTICE "No engine at ${ENGINE}: the bundle has none")
endif()
if(EXISTS "${DIST}/index.html")
  file(COPY "${DIST}/" DESTINATION "${BUNDLE}/engine/dist")
else()
  message(NOTICE "No built interface at ${DIST}: run the web build first")
endif()
