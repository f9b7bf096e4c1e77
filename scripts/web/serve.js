// A static file server for the web build: node serve.js FOLDER [PORT] [HOST].
// Only files inside FOLDER are served; .wasm goes out as application/wasm
// so the browser can compile it while it downloads.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const os = require('os');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
};

// A gzip copy older than its file (a rebuild without scripts/web.sh) is not served.
function isFresh(copy, original) {
  try {
    return fs.statSync(copy).mtimeMs >= fs.statSync(original).mtimeMs;
  } catch (e) {
    return false;
  }
}

// Starts serving `folder`; the server is listening once `ready` resolves.
function serve(folder, port, host) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  } catch (e) {
    response.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, '.' + name);
  if (file !== root && !file.startsWith(root + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  // The build keeps a gzip copy of the big files (scripts/web.sh); browsers
  // that take gzip get it, which is what a phone then downloads.
  const gzipped = /\bgzip\b/.test(request.headers['accept-encoding'] || '') && isFresh(file + '.gz', file);
  const sent = gzipped ? file + '.gz' : file;
  fs.stat(sent, (error, stat) => {
    if (error || !stat.isFile()) {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    };
    if (gzipped) headers['Content-Encoding'] = 'gzip';
    response.writeHead(200, headers);
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(sent).pipe(response);
  });
});

  server.ready = new Promise((resolve) => server.listen(port, host, resolve));
  return server;
}

if (require.main === module) {
  const host = process.argv[4] || '127.0.0.1';
  const server = serve(process.argv[2] || '.', Number(process.argv[3] || 8080), host);
  server.ready.then(() => {
    const actual = server.address().port;
    console.log(`serving ${path.resolve(process.argv[2] || '.')} on http://${host}:${actual}/`);
    if (host === '0.0.0.0') {
      for (const list of Object.values(os.networkInterfaces()))
        for (const a of list || [])
          if (a.family === 'IPv4' && !a.internal) console.log(`  from a phone on the same network: http://${a.address}:${actual}/`);
    }
  });
}
module.exports = serve;
