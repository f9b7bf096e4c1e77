#!/usr/bin/env node
// Reference session and leaderboard service for the game's socket client.
// Answers every event the client sends with plausible data, keeps users and
// scores in a JSON file, and writes each event it receives as one JSON line.
'use strict';

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const readline = require('readline');
const crypto = require('crypto');

function loadSocketIo() {
  const candidates = [
    'socket.io',
    path.join(__dirname, '..', '..', 'build', 'test', 'npm', 'node_modules', 'socket.io'),
  ];
  for (const name of candidates) {
    try { return require(name); } catch (e) { /* next */ }
  }
  console.error('session_server: socket.io not found; run scripts/install-deps.sh --test or set NODE_PATH');
  process.exit(2);
}

const USAGE = `Usage: session_server.js [--port N] [--host ADDRESS] [--data FILE] [--out FILE]
                         [--tls-key FILE --tls-cert FILE] [--control]

  --port N        port (default 8710; 0 picks a free one)
  --host ADDRESS  address to bind (default 127.0.0.1, loopback only)
  --data FILE     users and scores, kept across runs (default: in memory only)
  --out FILE      append one JSON line per received event (default: stdout)
  --tls-key/--tls-cert  serve wss:// with this key and certificate (PEM)
  --control       read commands from stdin, one JSON object a line:
                    {"emit": [name, arg]}   send an event to every client
                    {"raw": text}           send a raw text frame to every client
                    {"disconnect": true}    end every client's session
Prints "listening on PORT" once it accepts connections.`;

const options = { port: 8710, host: '127.0.0.1', data: '', out: '', tlsKey: '', tlsCert: '', control: false };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  const next = () => { if (i + 1 >= argv.length) { console.error(`${a} needs a value`); process.exit(2); } return argv[++i]; };
  if (a === '--port') options.port = Number(next());
  else if (a === '--host') options.host = next();
  else if (a === '--data') options.data = next();
  else if (a === '--out') options.out = next();
  else if (a === '--tls-key') options.tlsKey = next();
  else if (a === '--tls-cert') options.tlsCert = next();
  else if (a === '--control') options.control = true;
  else if (a === '--help' || a === '-h') { console.log(USAGE); process.exit(0); }
  else { console.error(`unknown argument ${a}\n${USAGE}`); process.exit(2); }
}
if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
  console.error('--port must be 0..65535'); process.exit(2);
}

// --- Store: users by access token, scores by board ---
let store = { users: {}, tokens: {}, boards: {} };
if (options.data && fs.existsSync(options.data)) {
  try { store = JSON.parse(fs.readFileSync(options.data, 'utf8')); }
  catch (e) { console.error(`session_server: ${options.data} is damaged (${e.message}); starting empty`); }
}
function save() {
  if (!options.data) return;
  const temp = `${options.data}.tmp`;
  fs.writeFileSync(temp, JSON.stringify(store, null, 1));
  fs.renameSync(temp, options.data);
}

const out = options.out ? fs.createWriteStream(options.out, { flags: 'a' }) : process.stdout;
function record(entry) { out.write(JSON.stringify({ time: Date.now(), ...entry }) + '\n'); }

function userRecord(id, keys) {
  const user = store.users[id];
  if (!user) return null;
  const properties = {};
  for (const key of keys || Object.keys(user.properties)) if (key in user.properties) properties[key] = String(user.properties[key]);
  return { id, rank: rankOf(1, id), country: user.country, properties };
}
function board(id) { return (store.boards[id] = store.boards[id] || {}); }
function ranking(id) { return Object.entries(board(id)).sort((a, b) => b[1] - a[1]).map(([user]) => user); }
function rankOf(boardId, user) { const i = ranking(boardId).indexOf(user); return i < 0 ? 0 : i + 1; }

const SocketIo = loadSocketIo();
const server = options.tlsKey
  ? https.createServer({ key: fs.readFileSync(options.tlsKey), cert: fs.readFileSync(options.tlsCert) })
  : http.createServer();
const io = new SocketIo.Server(server, { transports: ['websocket'] });

io.on('connection', (socket) => {
  const query = { ...socket.handshake.query };
  let userId = null;
  record({ event: 'connect', query });
  socket.onAny((event, arg) => record({ event, arg, query }));
  socket.on('disconnect', (reason) => record({ event: 'disconnect', reason }));

  socket.on('init_session', (arg) => {
    let token = arg && typeof arg.accessToken === 'string' ? arg.accessToken : null;
    userId = token && store.tokens[token];
    if (!userId) {
      userId = `u${Object.keys(store.users).length + 1}`;
      token = crypto.randomBytes(12).toString('hex');
      store.tokens[token] = userId;
      store.users[userId] = { country: 'NZ', properties: { level: '1' } };
      board(1)[userId] = 0;
    }
    store.users[userId].launchCount = arg && arg.launchCount;
    save();
    socket.emit('init_session', { accessToken: token, userInfo: userRecord(userId, arg && arg.properties) });
  });
  socket.on('game_session', (arg) => {
    if (userId && arg && typeof arg.sessionTime === 'number') {
      board(1)[userId] = Math.max(board(1)[userId] || 0, Math.round(arg.sessionTime));
      save();
    }
    socket.emit('game_session', { id: crypto.randomBytes(8).toString('hex') });
  });
  socket.on('update_property', (arg) => {
    if (!userId || !arg || typeof arg.keyValues !== 'object' || arg.keyValues === null) return;
    Object.assign(store.users[userId].properties, arg.keyValues);
    save();
  });
  socket.on('leader_board', (arg) => {
    const id = (arg && arg.leaderBoardId) || 0;
    const rows = ranking(id).slice(Math.max(0, arg.from | 0), Math.max(0, arg.to | 0));
    socket.emit('leader_board', { userInfos: rows.map((u) => userRecord(u, arg.properties)), leaderBoardId: id });
  });
  socket.on('my_rank', (arg) => {
    const id = (arg && arg.leaderBoardId) || 0;
    const order = ranking(id);
    const at = Math.max(0, order.indexOf(userId));
    const rows = order.slice(Math.max(0, at - (arg.above | 0)), at + (arg.below | 0) + 1);
    socket.emit('my_rank', { userInfos: rows.map((u) => userRecord(u, arg.properties)), leaderBoardId: id });
  });
  socket.on('fetch_rank', (arg) => {
    const id = (arg && arg.leaderBoardId) || 0;
    const user = (arg && arg.userId) || userId;
    socket.emit('update_rank', { id: user, rank: rankOf(id, user), total: ranking(id).length, leaderBoardId: id });
  });
  socket.on('range_board', (arg) => {
    const id = (arg && arg.leaderBoardId) || 0;
    const inside = (score) =>
      (arg.startScoreInclusive ? score >= arg.startScore : score > arg.startScore) &&
      (arg.endScoreInclusive ? score <= arg.endScore : score < arg.endScore);
    const rows = ranking(id).filter((u) => inside(board(id)[u])).slice(arg.offset | 0, (arg.offset | 0) + (arg.count | 0));
    socket.emit('range_board', { userInfos: rows.map((u) => userRecord(u, arg.properties)), leaderBoardId: id, offset: arg.offset | 0, count: rows.length });
  });
  socket.on('user_info', (arg) => {
    const id = (arg && arg.userId) || userId;
    socket.emit('user_info', { userInfo: userRecord(id, arg && arg.properties), userId: id });
  });
});

if (options.control) {
  readline.createInterface({ input: process.stdin }).on('line', (line) => {
    let command;
    try { command = JSON.parse(line); } catch (e) { console.error(`bad control line: ${line}`); return; }
    for (const socket of io.of('/').sockets.values()) {
      if (command.emit) socket.emit(...command.emit);
      if (typeof command.raw === 'string') socket.conn.transport.socket.send(command.raw);
      if (command.disconnect) socket.disconnect(true);
    }
    console.log(`done ${line}`);
  }).on('close', () => process.exit(0));
}

server.listen(options.port, options.host, () => {
  console.log(`listening on ${server.address().port}`);
});
process.on('SIGTERM', () => process.exit(0));
