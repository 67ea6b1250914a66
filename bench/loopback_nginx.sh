# Shared by the download benchmarks (sourced, not run): a scratch folder, an
# output folder, nginx serving $work/www on 127.0.0.1, and the figures' helpers.
# After sourcing: $work (scratch, removed on exit), and the functions below.

# Nothing may go through a proxy of the environment.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work="$(mktemp -d "${TMPDIR:-/tmp}/clip-bench-XXXXXX")"
nginx_pid=""
out=""
cleanup() {
  if [[ -n "$nginx_pid" ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work" "$out"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/logs" "$work/tmp"

# make_out_dir NEED_MIB: sets $out, in BENCH_OUT_DIR, else /dev/shm when it has
# room (so that the disk's write-back does not swamp the transfer measured).
make_out_dir() {
  local root="${BENCH_OUT_DIR:-}"
  if [[ -z "$root" && -d /dev/shm ]] &&
     (( $(df -Pk /dev/shm | awk 'NR==2 {print $4}') > ($1 + 64) * 1024 )); then
    root=/dev/shm
  fi
  out="$(mktemp -d "${root:-$work}/clip-bench-out-XXXXXX")"
}

# start_nginx WORKERS CONNECTIONS PROBE_PATH: serves $work/www; sets $port and
# returns once PROBE_PATH answers.
start_nginx() {
  local master="master_process off;"
  (( $1 > 1 )) && master=""
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
  cat >"$work/nginx.conf" <<CONF
daemon off;
$master
worker_processes $1;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections $2; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  types { application/octet-stream bin; }
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
  nginx -p "$work" -e "$work/logs/error.log" -c "$work/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null --noproxy '*' "http://127.0.0.1:$port/$3" -r 0-0 && break
    sleep 0.05
  done
}

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best() { printf '%s\n' "$@" | sort -g | tail -n 1 | awk '{ printf "%.1f", $1 }'; }
