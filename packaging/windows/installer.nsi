; The Windows installer of Bunzora, built by scripts/package.sh with makensis
; (Debian's nsis):
;
;   makensis -DVERSION=1.10 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> installer.nsi
;
; By default it installs for the current user only, without administrator
; rights, into %LOCALAPPDATA%\Programs\Bunzora; /ALLUSERS (run as an
; administrator) installs for everyone under Program Files. Either way it adds
; a Start-menu entry and an entry in Apps & features whose uninstaller removes
; what it installed and nothing else: the user's settings (%APPDATA%\Bunzora)
; and drafts (%LOCALAPPDATA%\Bunzora) stay. /S installs or uninstalls silently.
;
; An installed copy keeps its settings in %APPDATA%\Bunzora even where its
; folder can be written (a per-user install): the file "installed" beside the
; program says so, and the uninstaller never has the user's settings in the
; folder it removes. A copy unpacked from the zip has no such file and keeps
; its settings beside itself.
;
; Windows keeps a running program's file from being replaced or removed. A
; running Bunzora holds a named mutex (platform/system_win.cpp); before the
; installer writes the files and before the uninstaller removes them, each
; looks for it and asks the user to close Bunzora and retry, or cancel. A
; silent run (/S) cannot ask: it changes nothing and ends with exit code 3.
; (Started as usual, an NSIS uninstaller hands over to a copy of itself in
; the temporary folder and ends at once with 0; a script that wants the exit
; code starts it with "/S _?=<its folder>", which runs it in place and waits,
; and then removes uninstall.exe and the folder itself, as NSIS documents.)
; The uninstaller also stops, with every entry left in place, when the
; program's file still cannot be removed, so that a copy is never left
; behind without its Start-menu entry and its uninstaller.

; A 64-bit installer: it runs where Bunzora does, and under a 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "bunzora-${VERSION}-windows-x64-setup.exe"
!endif

; The exit code of a silent run that found Bunzora running (or its file held).
!define EXIT_RUNNING 3

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bunzora"

Name "Bunzora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Bunzora"
BrandingText "Bunzora ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "Bunzora"
VIAddVersionKey /LANG=1041 "FileDescription" "Bunzora ${VERSION} Setup"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright 2026 The Bunzora developers (MIT License)"

!define MUI_ICON "${STAGE}\bunzora.ico"
!define MUI_UNICON "${STAGE}\bunzora.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bunzora.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Var AllUsers

LangString BunzoraRunning ${LANG_JAPANESE} "Bunzora が実行中です。$\r$\n$\r$\nBunzora を終了してから［再試行］を押してください。［キャンセル］を押すと、何も変更せずに中止します。"
LangString BunzoraHeld ${LANG_JAPANESE} "$INSTDIR\bunzora.exe を削除できません。Bunzora が実行中か、ほかのプログラムがこのファイルを使っています。$\r$\n$\r$\nBunzora を終了してから［再試行］を押してください。［キャンセル］を押すと、何も削除せずに中止します。"

; Sets $R9 to 1 when a Bunzora runs: its mutex in every session (Global\),
; a copy of another user's that this user may not open included, or in this
; session (Local\).
!macro DefineFindRunning un
Function ${un}FindRunning
  StrCpy $R9 0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\BunzoraRunning") p .R8 ?e'
  Pop $R7
  ${If} $R8 P<> 0
    System::Call 'kernel32::CloseHandle(p R8)'
    StrCpy $R9 1
  ${ElseIf} $R7 = 5  ; ERROR_ACCESS_DENIED: another user's copy holds it
    StrCpy $R9 1
  ${Else}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\BunzoraRunning") p .R8'
    ${If} $R8 P<> 0
      System::Call 'kernel32::CloseHandle(p R8)'
      StrCpy $R9 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; Returns once no Bunzora runs; asks the user to close it meanwhile. Cancel
; ends the installer or uninstaller at once, as the box says; so does a
; silent run, with its own exit code.
Function ${un}WaitForBunzoraToEnd
  ${Do}
    Call ${un}FindRunning
    ${If} $R9 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(BunzoraRunning)" IDCANCEL`
      SetErrorLevel 1  ; cancelled by the user, as NSIS counts it
      Quit
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro DefineFindRunning ""
!insertmacro DefineFindRunning "un."

!macro SetContext
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    StrCpy $INSTDIR "$PROGRAMFILES64\Bunzora"
  ${EndIf}
  !insertmacro SetContext
FunctionEnd

Section "Bunzora"
  Call WaitForBunzoraToEnd
  SetOutPath "$INSTDIR"
  File "${STAGE}\bunzora.exe"
  File "${STAGE}\bunzora-cli.exe"
  File "${STAGE}\guide.html"
  SetOutPath "$INSTDIR\pictures"
  File "${STAGE}\pictures\main-window.png"
  File "${STAGE}\pictures\preview-window.png"
  File "${STAGE}\pictures\about-window.png"
  File "${STAGE}\pictures\file-menu.png"
  SetOutPath "$INSTDIR"
  File "${STAGE}\README.ja.txt"
  File "${STAGE}\README.en.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\bunzora.ico"
  ; The mark of an installed copy: settings go to %APPDATA%\Bunzora.
  FileOpen $0 "$INSTDIR\installed" w
  FileWrite $0 "This copy of Bunzora was installed; it keeps its settings in %APPDATA%\Bunzora.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Bunzora.lnk" "$INSTDIR\bunzora.exe" "" "$INSTDIR\bunzora.exe" 0

  ${If} $AllUsers == 1
    StrCpy $1 HKLM
  ${Else}
    StrCpy $1 HKCU
  ${EndIf}
  ${If} $1 == HKLM
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Bunzora"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Bunzora developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bunzora.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Bunzora"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Bunzora developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bunzora.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${EndIf}
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  IntFmt $2 "0x%08X" $2
  ${If} $1 == HKLM
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  ${Else}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $2
  ${EndIf}
SectionEnd

Function un.onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  !insertmacro SetContext

FunctionEnd

Section "Uninstall"
  Call un.WaitForBunzoraToEnd
  ; The program first: while it cannot go (a copy that holds no mutex, a
  ; file another program has open), nothing else goes either.
  ${Do}
    ClearErrors
    Delete "$INSTDIR\bunzora.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(BunzoraHeld)" IDCANCEL`
      SetErrorLevel 1  ; cancelled by the user, as NSIS counts it
      Quit
    ${EndIf}
  ${Loop}
  ; Then the rest of what the installer put there, by name, and what the
  ; program itself may leave in its folder (the settings lock, a probe of
  ; whether the folder can be written): anything else (a file the user saved
  ; there, settings and drafts of a copy that kept them beside itself) stays,
  ; and so does the folder then.
  Delete "$INSTDIR\bunzora-cli.exe"
  Delete "$INSTDIR\guide.html"
  Delete "$INSTDIR\pictures\main-window.png"
  Delete "$INSTDIR\pictures\preview-window.png"
  Delete "$INSTDIR\pictures\about-window.png"
  Delete "$INSTDIR\pictures\file-menu.png"
  RMDir "$INSTDIR\pictures"
  Delete "$INSTDIR\README.ja.txt"
  Delete "$INSTDIR\README.en.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\bunzora.ico"
  Delete "$INSTDIR\installed"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$INSTDIR\.bunzora.lock"
  Delete "$INSTDIR\.bunzora-write-test-*.tmp"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Bunzora.lnk"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
