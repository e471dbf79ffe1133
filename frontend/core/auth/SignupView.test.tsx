// @vitest-environment jsdom
import { cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { BrowserRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider } from './AuthState';
import SignupView from './SignupView';

// Generous waits: the suite shares two cores with builds running beside it.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
let registerReply: () => Response;
let takenEmail = '';
const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
  const url = String(input);
  if (url.endsWith('/auth/register')) return registerReply();
  if (url.endsWith('/auth/check-email') && String(init?.body).includes(takenEmail || '\u0000'))
    return json(
      { success: false, message: 'The email has already been taken.', errors: { email: ['The email has already been taken.'] } },
      422,
    );
  if (url.includes('/aff/')) return json({ success: true });
  return json({ success: true, data: {} });
});
const callsTo = (part: string) => fetchMock.mock.calls.filter(([url]) => String(url).includes(part));

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function renderAt(path: string) {
  window.history.replaceState(null, '', path);
  render(
    <BrowserRouter>
      <AuthProvider>
        <Routes>
          <Route path="/signup" element={<SignupView />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </AuthProvider>
    </BrowserRouter>,
  );
}

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const next = () => fireEvent.click(screen.getByRole('button', { name: 'Next' }));

async function fillAllSteps(phone: string) {
  type('Enter your first name', 'Ann');
  type('Enter your last name', 'Lee');
  type('Enter your email address', 'ann@shop.test');
  next();
  await screen.findByText('Company Details');
  type('Enter your company name', 'Lee Traders');
  next();
  expect(screen.getByRole('alert').textContent).toBe('Please select your company size');
  fireEvent.change(screen.getByLabelText(/Company Size/), { target: { value: '11-50' } });
  expect(screen.queryByRole('alert')).toBeNull(); // typing clears the message
  // jsdom's language is en-US, so auto-detection proposes +1; pick South Africa explicitly.
  fireEvent.change(screen.getByLabelText('Country code'), { target: { value: '27' } });
  expect(screen.getByRole('option', { name: '+27 — South Africa' })).toBeTruthy();
  type('e.g., 821234567 or +27821234567', phone);
  next();
  await screen.findByText('Security Setup');
  type('Create a password', 'Abcdef1!');
  type('Confirm your password', 'Abcdef1?');
  next();
  expect(screen.getByRole('alert').textContent).toBe('Passwords do not match');
  type('Confirm your password', 'Abcdef1!');
  next();
  await screen.findByText('Almost Done!');
  expect(screen.getByText('100% Complete')).toBeTruthy();
  fireEvent.click(screen.getByRole('checkbox'));
  fireEvent.click(screen.getByRole('button', { name: 'Create Account' }));
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  fetchMock.mockClear();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('SignupView', () => {
  it('says a taken e-mail at the first step, before anything else is asked', async () => {
    takenEmail = 'ann@shop.test';
    renderAt('/signup');
    type('Enter your first name', 'Ann');
    type('Enter your last name', 'Lee');
    type('Enter your email address', 'ann@shop.test');
    next();
    expect((await screen.findByRole('alert')).textContent).toMatch(/already been taken/);
    expect(screen.getByText('Step 1 of 4')).toBeTruthy();
    takenEmail = '';
  });

  it('registers in four steps with company, normalised phone and referral code, then lands on the dashboard', async () => {
    registerReply = () =>
      json({
        success: true,
        data: {
          user: { id: 3, first_name: 'Ann', last_name: 'Lee' },
          portfolio: { id: 9, name: 'Lee Traders' },
          tokens: { access_token: 't' },
        },
      });
    renderAt('/signup?aff=friend_01');
    await waitFor(() => expect(callsTo('/aff/friend_01')).toHaveLength(1));
    expect(screen.getByText('Step 1 of 4')).toBeTruthy();
    await fillAllSteps('082 123 4567');
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/dashboard'));
    const body = JSON.parse(callsTo('/auth/register')[0][1]!.body as string);
    expect(body).toEqual({
      first_name: 'Ann',
      last_name: 'Lee',
      email: 'ann@shop.test',
      password: 'Abcdef1!',
      phone: '+27821234567',
      company_name: 'Lee Traders',
      company_size: '11-50',
      affiliate_code: 'friend_01',
      aff: 'friend_01',
    });
    expect(JSON.parse(localStorage.getItem('user')!).name).toBe('Ann Lee');
    expect(localStorage.getItem('affiliate_code')).toBeNull();
    expect(sessionStorage.getItem('affiliate_click_logged_friend_01')).toBe('1');
  });

  it('shows the field error of a 422 reply and keeps the form', async () => {
    registerReply = () => new Response('{"success":false,"errors":{"email":["is already registered"]}}', { status: 422 });
    renderAt('/signup');
    await fillAllSteps('');
    expect(await screen.findByText('Email: is already registered')).toBeTruthy();
    expect(screen.getByText('Almost Done!')).toBeTruthy();
    expect(JSON.parse(callsTo('/auth/register')[0][1]!.body as string).phone).toBeUndefined();
    expect(callsTo('/aff/')).toHaveLength(0);
  });
});
