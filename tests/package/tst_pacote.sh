#!/usr/bin/env bash
# Builds the package with CPack, unpacks it with dpkg-deb -x (never installs it), checks its
# layout, that its binaries are stripped, that lintian finds no error, and runs the unpacked
# tavix-cli on a shipped template.
set -uo pipefail
build=$1
fail() { echo "FALHA: $*" >&2; exit 1; }
for tool in cpack dpkg-deb readelf lintian; do
  command -v "$tool" >/dev/null || fail "'$tool' não está instalado (bash scripts/setup.sh)"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$build" && cpack --config CPackConfig.cmake -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log"; fail "cpack falhou"; }
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "nenhum .deb gerado"
echo "pacote: $(basename "$deb")"

dpkg-deb -f "$deb" Package | grep -qx tavix || fail "nome do pacote"
dpkg-deb -f "$deb" Depends | grep -q libqt6 || fail "dependências de Qt ausentes"
dpkg-deb -x "$deb" "$tmp/raiz" || fail "dpkg-deb -x"
r="$tmp/raiz"
for f in usr/bin/tavix usr/bin/tavix-cli usr/lib/tavix/tavix usr/lib/tavix/tavix-cli \
         usr/lib/tavix/package.release usr/lib/tavix/Interfaces/libsimulador.so \
         usr/lib/tavix/Interfaces/libmodbus_tavix.so usr/bin/tavix-modbus-sim \
         usr/lib/tavix/Interfaces/simulador.xml usr/lib/tavix/Equipamentos/CC400_v3.eqp \
         usr/lib/tavix/Exemplos/demonstracao.pjc usr/share/applications/tavix.desktop \
         usr/share/icons/hicolor/scalable/apps/tavix.svg \
         usr/share/metainfo/io.github.tavix.Tavix.metainfo.xml \
         usr/share/doc/tavix/copyright usr/share/doc/tavix/changelog.gz; do
  [ -e "$r/$f" ] || fail "falta $f no pacote"
done
[ -z "$(find "$r" -path '*/opt/*' -print -quit)" ] || fail "nada deve ir para /opt"
[ "$(readlink "$r/usr/bin/tavix")" = ../lib/tavix/tavix ] || fail "/usr/bin/tavix não aponta para o programa"
for bin in usr/lib/tavix/tavix usr/lib/tavix/tavix-cli usr/lib/tavix/tavix-modbus-sim \
           usr/lib/tavix/Interfaces/libsimulador.so usr/lib/tavix/Interfaces/libmodbus_tavix.so; do
  if readelf -S "$r/$bin" | grep -Eq '\.debug_|\.symtab'; then fail "$bin não está sem símbolos"; fi
  if readelf -d "$r/$bin" | grep -Eq 'RPATH|RUNPATH'; then fail "$bin tem RPATH"; fi
done
grep -q '^Exec=tavix' "$r/usr/share/applications/tavix.desktop" || fail "entrada .desktop"

lintian --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1
if grep -E '^E: ' "$tmp/lintian.log"; then fail "lintian encontrou erros"; fi
grep -E '^W: ' "$tmp/lintian.log" || true

# The unpacked command through its /usr/bin link, on a shipped template.
out=$("$r/usr/bin/tavix-cli" verificar "$r/usr/lib/tavix/Equipamentos/CC400_v3.eqp" 2>&1) ||
  { echo "$out"; fail "tavix-cli verificar falhou"; }
out=$("$r/usr/bin/tavix-cli" projeto "$r/usr/lib/tavix/Exemplos/demonstracao.pjc" 2>&1) ||
  { echo "$out"; fail "tavix-cli projeto falhou no projeto de demonstração"; }
echo "$out" | grep -q 'Controlador de Fancoil FC-10' || fail "projeto de demonstração sem o FC-10"
echo "ok"
