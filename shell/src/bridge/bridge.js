// window.__VESSRA__: the page's side of the shell bridge. The shell prepends qwebchannel.js and wraps
// both in one function, so QWebChannel stays out of the page's globals. The object exists as soon as
// the document does, so the front end can detect the shell before the channel has connected.
'use strict';
if (!window.__VESSRA__) {
  const pending = new Map();
  const listeners = new Map();
  let nextCallId = 1;

  const parse = (text) => {
    try {
      return JSON.parse(text);
    } catch (_) {
      return text;
    }
  };

  const channelReady = new Promise((resolve, reject) => {
    let attempts = 0;
    const connect = () => {
      const transport = window.qt && window.qt.webChannelTransport;
      if (!transport) {
        // The transport may arrive a moment after the document; give up after about ten seconds.
        if (++attempts > 1000) reject(new Error('The desktop bridge is not available on this page'));
        else setTimeout(connect, 10);
        return;
      }
      new QWebChannel(transport, (channel) => {
        const native = channel.objects.vessraBridge;
        native.answered.connect((callId, ok, payload) => {
          const call = pending.get(callId);
          if (!call) return;
          pending.delete(callId);
          const value = parse(payload);
          if (ok) call.resolve(value);
          else call.reject(new Error(typeof value === 'string' ? value : JSON.stringify(value)));
        });
        native.eventRaised.connect((name, payload) => {
          const event = { event: name, payload: parse(payload) };
          for (const callback of Array.from(listeners.get(name) || [])) {
            try {
              callback(event);
            } catch (error) {
              console.error(error);
            }
          }
        });
        resolve(native);
      });
    };
    connect();
  });
  channelReady.catch(() => {});

  const bridge = {
    invoke(command, args) {
      return channelReady.then(
        (native) =>
          new Promise((resolve, reject) => {
            const callId = nextCallId++;
            pending.set(callId, { resolve, reject });
            native.invoke(callId, String(command), JSON.stringify(args === undefined ? {} : args));
          }),
      );
    },
    listen(event, callback) {
      const name = String(event);
      if (typeof callback !== 'function') return Promise.reject(new TypeError('listen needs a callback'));
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => callback(payload);
      listeners.get(name).add(entry);
      return Promise.resolve(() => {
        const set = listeners.get(name);
        if (set) set.delete(entry);
      });
    },
  };
  Object.defineProperty(window, '__VESSRA__', { value: Object.freeze(bridge), writable: false, configurable: false });
}
