; The program's installer, built with makensis (Debian's nsis): a per-user
; install under %LOCALAPPDATA%\Programs\VelmoQuillanthorpe of the program, its
; icon and the engine files (bundle\engine\quillanthorpe.mjs with the built web
; interface, bundle\node\node.exe), a Start menu entry and an uninstaller.
;
; Command line: the usual pages, or
;   /S                 quiet (makensis's own)
;   /P                 passive: only the progress, and no question
;   /UPDATE            an update: into the folder the program is installed in
;   /R /ARGS <args>    start the program when done, with <args>
; The updater starts it with /P /UPDATE /R /ARGS and the program's arguments.
;
; Defines (makensis -D...): VERSION (major.minor.patch), PROGRAM (the .exe to
; install), ICON, ENGINE (the engine's folder), WEB (the built web interface),
; NODE (node.exe), OUTFILE, and COMPRESSOR: lzma when unset, "none" for a
; quick build that stores the files as they are, or another of makensis's.

Unicode true
Target amd64-unicode
!ifndef COMPRESSOR
SetCompressor /SOLID lzma
!else if "${COMPRESSOR}" == "none"
SetCompress off
!else
SetCompressor /SOLID ${COMPRESSOR}
!endif

!define PRODUCT "Velmo Quillanthorpe"
!define PROGRAM_FILE "velmo-quillanthorpe.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoQuillanthorpe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\VelmoQuillanthorpe"
RequestExecutionLevel user
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" ""

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_FILE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Passive
Var Update
Var Relaunch
Var RelaunchArguments

; Splits the command line at "/ARGS": the options before it in $R0, what
; follows it (as written, quoting kept) in $RelaunchArguments.
Function ReadCommandLine
  ${GetParameters} $R9
  StrCpy $R0 $R9
  StrCpy $RelaunchArguments ""
  StrLen $R1 $R9
  StrCpy $R2 0
  ${DoWhile} $R2 < $R1
    StrCpy $R3 $R9 5 $R2
    ${If} $R3 S== "/ARGS"
      StrCpy $R0 $R9 $R2
      IntOp $R2 $R2 + 6
      StrCpy $RelaunchArguments $R9 "" $R2
      ${Break}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
FunctionEnd

!macro FlagIn options flag var
  ClearErrors
  ${GetOptionsS} "${options}" "${flag}" $R4
  ${IfNot} ${Errors}
    StrCpy ${var} 1
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext current
  StrCpy $Passive 0
  StrCpy $Update 0
  StrCpy $Relaunch 0
  Call ReadCommandLine
  !insertmacro FlagIn $R0 "/P" $Passive
  !insertmacro FlagIn $R0 "/UPDATE" $Update
  !insertmacro FlagIn $R0 "/R" $Relaunch
  ${If} $Update == 1
    ReadRegStr $R5 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R5 != ""
      StrCpy $INSTDIR $R5
    ${EndIf}
  ${EndIf}
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; Puts a program file in place even while the old one still runs: a running
; program's file can be renamed but not replaced. The old one is deleted when
; it is free, else by the next install or the uninstaller.
!macro PutProgram source target
  Delete "${target}.old"
  Rename "${target}" "${target}.old"
  File "/oname=${target}" "${source}"
  Delete "${target}.old"
!macroend

Section
  SetOutPath "$INSTDIR"
  ; The program that started an update ends right after; the engine, which
  ; outlives the program, may still run the bundled node.exe.
  !insertmacro PutProgram "${PROGRAM}" "$INSTDIR\${PROGRAM_FILE}"
  File "/oname=icon.ico" "${ICON}"

  RMDir /r "$INSTDIR\bundle\engine"
  SetOutPath "$INSTDIR\bundle\engine"
  File /r /x test /x node_modules "${ENGINE}\*"
  SetOutPath "$INSTDIR\bundle\engine\dist"
  File /r "${WEB}\*"
  SetOutPath "$INSTDIR\bundle\node"
  !insertmacro PutProgram "${NODE}" "$INSTDIR\bundle\node\node.exe"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM_FILE}" "" "$INSTDIR\icon.ico"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\icon.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstSuccess
  ${If} $Relaunch == 1
    Exec '"$INSTDIR\${PROGRAM_FILE}" $RelaunchArguments'
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The user's logbook and the update log lie elsewhere and stay.
Section Uninstall
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${PROGRAM_FILE}.old"
  Delete "$INSTDIR\icon.ico"
  RMDir /r "$INSTDIR\bundle"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
