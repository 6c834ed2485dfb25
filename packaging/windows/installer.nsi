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
  SetOutPath "$INSTDIR"
  File "${STAGE}\bunzora.exe"
  File "${STAGE}\bunzora-cli.exe"
  File "${STAGE}\guide.html"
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
  ; What the installer put there, by name: anything else in the folder (a
  ; file the user saved there) stays, and so does the folder then.
  Delete "$INSTDIR\bunzora.exe"
  Delete "$INSTDIR\bunzora-cli.exe"
  Delete "$INSTDIR\guide.html"
  Delete "$INSTDIR\README.ja.txt"
  Delete "$INSTDIR\README.en.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\bunzora.ico"
  Delete "$INSTDIR\installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Bunzora.lnk"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
