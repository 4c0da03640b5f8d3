# Fails when a file under ${SRC}/core includes a Qt GUI module (QtGui, QtWidgets,
# QtPrintSupport, QtCharts) or a header of the screens tree (src/ui, src/app).
file(GLOB_RECURSE files ${SRC}/core/*.h ${SRC}/core/*.cpp)
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "<Qt(Gui|Widgets|PrintSupport|Charts|Svg)[/>]"
       OR line MATCHES "[\"<](\\.\\./)*(ui|app|src/ui|src/app)/"
       OR line MATCHES "<(QWidget|QDialog|QApplication|QMessageBox|QGuiApplication|QColor|QIcon|QPixmap|QFont|QPainter|QCursor)>")
      string(APPEND bad "  ${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "core files reach into the screens:\n${bad}")
endif()
