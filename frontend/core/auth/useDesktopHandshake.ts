import { useEffect, useRef } from 'react';
import { session, errorMessage } from '@/core/api';
import { useAuth } from './AuthState';
import { hasDesktopBridge, handshakeCode } from './desktopBridge';

/**
 * Inside the desktop program, listens for handshake links ("handshake-code" events and the
 * start-up link) and signs in with their code. Idle unless the shell delivers such links.
 */
export function useDesktopHandshake(onError: (message: string) => void, from?: unknown): void {
  const { acceptSignIn } = useAuth();
  const latest = useRef({ acceptSignIn, onError, from });
  latest.current = { acceptSignIn, onError, from };

  useEffect(() => {
    if (!hasDesktopBridge()) return;
    let active = true;
    let unlisten: (() => void) | undefined;

    const exchange = async (link: unknown) => {
      const code = handshakeCode(link);
      if (!code || !active) return;
      try {
        const reply = await session.exchangeDesktopHandshake(code, {
          device_os: navigator.userAgent,
          app_version: window.__APP_VERSION__ || '1.0.0',
        });
        if (reply?.success !== true) {
          throw new Error(typeof reply?.message === 'string' && reply.message ? reply.message : 'Handshake exchange failed');
        }
        await latest.current.acceptSignIn(reply, {
          unexpectedMessage: 'Handshake exchange response missing fields',
          from: latest.current.from,
        });
      } catch (error) {
        console.error('Handshake exchange failed in desktop listener:', error);
        latest.current.onError(errorMessage(error, 'Desktop handshake failed'));
      }
    };

    const listen = window.__VESSRA__?.listen;
    if (listen) {
      listen('handshake-code', (event) => {
        // Events may arrive as the link itself or wrapped as { payload }.
        const link = typeof event === 'string' ? event : (event as { payload?: unknown } | null)?.payload;
        void exchange(link);
      })
        .then((stop) => {
          if (active) unlisten = stop;
          else stop();
        })
        .catch((error) => console.error('Handshake listener error:', error));
    }
    const startupLink = window.__HANDSHAKE_URI__;
    if (startupLink) {
      window.__HANDSHAKE_URI__ = undefined; // read once
      void exchange(startupLink);
    }
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
}
