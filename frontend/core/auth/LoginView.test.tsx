// @vitest-environment jsdom
import { StrictMode } from 'react';
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { BrowserRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider, useAuth } from './AuthState';
import LoginView from './LoginView';

// Generous waits: the suite shares two cores with builds running beside it.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

type Handler = (url: string, init?: RequestInit) => Response | Promise<Response>;
const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const b64url = (text: string) => btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const jwt = (exp: number) => `h.${b64url(JSON.stringify({ exp }))}.s`;

let routes: Record<string, Handler>;
const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
  const url = String(input);
  const key = Object.keys(routes).find((path) => url.split('?')[0].endsWith(path));
  if (!key) return json({ success: false }, 404);
  return routes[key](url, init);
});
const calls = (path: string) => fetchMock.mock.calls.filter(([url]) => String(url).split('?')[0].endsWith(path));

const signInReply = {
  success: true,
  data: {
    user: { id: 1, first_name: 'Ann', last_name: 'Lee', email: 'ann@shop.test' },
    portfolio: { id: 7, name: 'Shop', role: 'owner' },
    tokens: { access_token: jwt(4102444800), refresh_token: 'r1', token_type: 'Bearer', expires_in: 900 },
    available_portfolios: [],
  },
};

function Where() {
  const location = useLocation();
  const { isLoading, isAuthenticated, forceLogout } = useAuth();
  return (
    <div>
      <p data-testid="where">{isLoading ? 'loading' : `${location.pathname} ${isAuthenticated ? 'in' : 'out'}`}</p>
      <button onClick={forceLogout}>force</button>
    </div>
  );
}

function renderAt(path: string) {
  window.history.replaceState(null, '', path);
  return render(
    <StrictMode>
      <BrowserRouter>
        <AuthProvider>
          <Routes>
            <Route path="/login" element={<LoginView />} />
            <Route path="*" element={<Where />} />
          </Routes>
        </AuthProvider>
      </BrowserRouter>
    </StrictMode>,
  );
}

async function signIn(email = 'ann@shop.test', password = 'Secret1!') {
  fireEvent.change(await screen.findByPlaceholderText('Enter your email address'), { target: { value: email } });
  fireEvent.change(screen.getByPlaceholderText('Enter your password'), { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  routes = {
    '/auth/profile': () => json({ success: true, data: { user: { id: 1, first_name: 'Ann', profile_image: '/avatars/1.png' } } }),
    '/portfolios': () =>
      json({
        success: true,
        message: [
          { id: 7, name: 'Shop' },
          { id: 8, name: 'Other', role: 'member' },
        ],
      }),
  };
  fetchMock.mockClear();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('password sign-in', () => {
  it('signs in, stores the session and returns to the path a forced sign-out remembered', async () => {
    routes['/auth/login'] = () => json(signInReply);
    renderAt('/clients/5');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/clients/5 out'));
    await act(async () => fireEvent.click(screen.getByText('force')));
    expect(localStorage.getItem('redirectAfterLogin')).toBe('/clients/5');
    await signIn();
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/clients/5 in'));
    expect(localStorage.getItem('redirectAfterLogin')).toBeNull();
    expect(JSON.parse(fetchMock.mock.calls[0][1]!.body as string)).toEqual({ email: 'ann@shop.test', password: 'Secret1!' });
    expect(localStorage.getItem('access_token')).toBe(signInReply.data.tokens.access_token);
    await waitFor(() => expect(JSON.parse(localStorage.getItem('availablePortfolios')!)).toHaveLength(2));
    const list = JSON.parse(localStorage.getItem('availablePortfolios')!);
    expect(list.map((p: { is_default: number; role: string }) => [p.is_default, p.role])).toEqual([
      [1, undefined],
      [0, 'member'],
    ]);
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem('user')!).avatar_url).toMatch(/\/business-api\/public\/avatars\/1\.png$/),
    );
  });

  it.each([
    ['a 401 reply', () => json({ success: false, message: 'Invalid credentials' }, 401), 'Invalid email or password'],
    ['a refusal inside a 200', () => json({ success: false, message: 'Invalid credentials' }), 'Invalid email or password'],
    ['a 422 reply', () => new Response('{"errors":{}}', { status: 422 }), 'Please check your input and try again.'],
    [
      'a 429 reply',
      () => json({ success: false, message: 'Too many attempts. Please try again in 15 minutes.' }, 429),
      'Too many attempts. Please try again in 15 minutes.',
    ],
    // A stopped service is not a failed sign-in: the message says the service cannot be reached.
    [
      'a network failure',
      () => Promise.reject(new TypeError('Failed to fetch')),
      'Vessra cannot reach its service. Try again in a moment.',
    ],
    ['a 500 reply', () => new Response('oops', { status: 500 }), 'Login failed. Please try again.'],
    [
      'an answer without tokens',
      () => json({ success: true, data: { user: { id: 1 }, portfolio: { id: 1 } } }),
      'Unexpected login response format',
    ],
  ])('shows the failure for %s', async (_name, reply, message) => {
    routes['/auth/login'] = reply;
    renderAt('/login');
    await signIn();
    expect(await screen.findByText(message)).toBeTruthy();
    expect(localStorage.getItem('tokens')).toBeNull();
  });

  it('asks for both fields before calling the service', async () => {
    renderAt('/login');
    await signIn('', 'x');
    expect(await screen.findByText('Please fill in all fields')).toBeTruthy();
    expect(calls('/auth/login')).toHaveLength(0);
  });
});

describe('restore at page load', () => {
  it('renews an expired token exactly once, then loads profile and portfolios with the new token', async () => {
    localStorage.setItem('user', JSON.stringify({ id: 1, first_name: 'Ann' }));
    localStorage.setItem('portfolio', JSON.stringify({ id: 7 }));
    localStorage.setItem('tokens', JSON.stringify({ access_token: jwt(1), refresh_token: 'r1' }));
    routes['/auth/refresh'] = () => json({ success: true, data: { tokens: { access_token: 'fresh', refresh_token: 'r2' } } });
    renderAt('/dashboard');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/dashboard in'));
    await waitFor(() => expect(calls('/portfolios')).toHaveLength(1));
    expect(calls('/auth/refresh')).toHaveLength(1);
    expect((calls('/auth/profile')[0][1]!.headers as Record<string, string>).Authorization).toBe('Bearer fresh');
  });

  it('a signed-in user opening /login is sent on to the dashboard', async () => {
    localStorage.setItem('user', JSON.stringify({ id: 1 }));
    localStorage.setItem('portfolio', JSON.stringify({ id: 7 }));
    localStorage.setItem('access_token', jwt(4102444800));
    renderAt('/login');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/dashboard in'));
    expect(localStorage.getItem('tokens')).not.toBeNull();
  });
});

describe('desktop Google sign-in', () => {
  it('can be cancelled while the browser is open, and says plainly when the browser refused', async () => {
    let rejectWaiting: ((error: Error) => void) | undefined;
    const invoke = vi.fn((command: string) => {
      if (command === 'oauth_google_desktop') {
        return new Promise((_, reject) => {
          rejectWaiting = reject;
        });
      }
      if (command === 'cancel_google_sign_in') {
        rejectWaiting?.(new Error('Google sign-in was cancelled'));
        return Promise.resolve({ cancelled: 1 });
      }
      if (command === 'reopen_google_sign_in') return Promise.resolve(null);
      return Promise.reject(new Error(`Unknown command: ${command}`));
    });
    vi.stubGlobal('__VESSRA__', { invoke, listen: vi.fn(async () => () => {}) });
    renderAt('/login');

    fireEvent.click(await screen.findByRole('button', { name: 'Continue with Google (Desktop)' }));
    expect(await screen.findByRole('button', { name: 'Opening browser…' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Open the browser again' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(await screen.findByRole('button', { name: 'Continue with Google (Desktop)' })).toHaveProperty('disabled', false);
    expect(invoke.mock.calls.map(([command]) => command)).toEqual([
      'oauth_google_desktop',
      'reopen_google_sign_in',
      'cancel_google_sign_in',
    ]);
    await act(async () => {});
    expect(screen.queryByRole('alert')).toBeNull();

    // The user pressed "Cancel" on Google's page instead.
    fireEvent.click(screen.getByRole('button', { name: 'Continue with Google (Desktop)' }));
    await screen.findByRole('button', { name: 'Opening browser…' });
    await act(async () => rejectWaiting?.(new Error('No code/state received: Google answered access_denied')));
    expect((await screen.findByRole('alert')).textContent).toBe('Sign-in was cancelled in the browser.');
    expect(screen.getByRole('button', { name: 'Continue with Google (Desktop)' })).toHaveProperty('disabled', false);
  });
});
