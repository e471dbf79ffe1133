// @vitest-environment jsdom
import { cleanup, configure, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import PolicyAcknowledgementView from './PolicyAcknowledgementView';

configure({ asyncUtilTimeout: 10_000 });

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const document = {
  kind: 'policy',
  title: 'Leave policy',
  body_html: '<p>Take your leave.</p><img src=x onerror="window.__x=1">',
  employee_name: 'Thandi Mokoena',
  business_name: 'Acme (Pty) Ltd',
  acknowledged_at: null,
};
let post: () => Response;
const fetchMock = vi.fn(async (_url: string, init?: RequestInit) =>
  init?.method === 'POST' ? post() : json({ success: true, data: { document } }),
);

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  fetchMock.mockClear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const open = (query: string) =>
  render(
    <MemoryRouter initialEntries={[`/acknowledge${query}`]}>
      <PolicyAcknowledgementView />
    </MemoryRouter>,
  );

describe('PolicyAcknowledgementView', () => {
  it('asks for nothing without a token', () => {
    open('');
    expect(screen.getByText('Missing token')).toBeTruthy();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("shows the service's refusal of a link", async () => {
    fetchMock.mockImplementationOnce(async () =>
      json({ success: false, message: 'This acknowledgement link has expired.' }, 410),
    );
    open('?token=old');
    expect(await screen.findByText('This acknowledgement link has expired.')).toBeTruthy();
  });

  it('records the acknowledgement with the typed name and says when', async () => {
    post = () => json({ success: true, data: { document: { ...document, acknowledged_at: '2026-03-09T10:00:00Z' } } });
    open('?token=abc');
    expect(await screen.findByText('Take your leave.')).toBeTruthy();
    expect(screen.getByText('Acme (Pty) Ltd')).toBeTruthy();
    expect(window.document.querySelector('img[onerror]')).toBeNull();
    const name = screen.getByLabelText('Your full name') as HTMLInputElement;
    expect(name.value).toBe('Thandi Mokoena');
    fireEvent.change(name, { target: { value: 'Thandi N. Mokoena' } });
    fireEvent.click(screen.getByRole('button', { name: 'I acknowledge' }));
    expect(await screen.findByText(/^Thank you\. Your acknowledgement was recorded on 0?9 Mar 2026\.$/)).toBeTruthy();
    const sent = fetchMock.mock.calls.find(([, init]) => init?.method === 'POST');
    expect(JSON.parse(String(sent?.[1]?.body))).toEqual({ token: 'abc', name: 'Thandi N. Mokoena' });
  });

  it('keeps the form and shows why when the service refuses', async () => {
    post = () => json({ success: false, message: 'This document has already been acknowledged.' }, 409);
    open('?token=abc');
    fireEvent.click(await screen.findByRole('button', { name: 'I acknowledge' }));
    expect(await screen.findByText('This document has already been acknowledged.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'I acknowledge' })).toBeTruthy();
  });
});
