// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

configure({ asyncUtilTimeout: 10_000 });

const toast = vi.fn();
vi.mock('@/core/auth/AuthState', () => ({ useAuth: () => ({ currentPortfolio: { id: 9, name: 'Acme' } }) }));
vi.mock('@/core/lib/toast', () => ({ toast: (options: unknown) => toast(options) }));

const { default: HrDocumentationView } = await import('./HrDocumentationView');

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const policies = [
  {
    id: 1,
    employee_id: 7,
    first_name: 'Thandi',
    last_name: 'Mokoena',
    policy_type: 'warning_letter',
    title: 'Late letter',
    status: 'draft',
  },
  { id: 2, employee_id: 7, policy_type: 'HR Policies', title: 'Leave rules', acknowledged_at: '2026-03-09T10:00:00Z' },
];

function serve(replies: Record<string, () => Response>) {
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      const path = String(url).split('?')[0];
      const key = Object.keys(replies).find((end) => path.endsWith(end));
      return key ? replies[key]() : json({ success: true, data: {} });
    }),
  );
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  toast.mockReset();
});

describe('HrDocumentationView', () => {
  it('puts each document in its category tab and shows an acknowledgement without a status', async () => {
    serve({ '/portfolios/9/policies': () => json({ success: true, data: { policies } }) });
    const user = userEvent.setup();
    render(<HrDocumentationView />);
    const table = await screen.findByRole('table', { name: 'Documents' });
    const acknowledged = (await within(table).findByText('Leave rules')).closest('tr') as HTMLElement;
    expect(acknowledged.textContent).toContain('Acknowledged');
    expect(acknowledged.textContent).toMatch(/0?9\sMar\s2026/);
    expect(acknowledged.textContent).toContain('7');

    const shown = async (tab: string) => {
      await user.click(screen.getByRole('tab', { name: tab }));
      return within(screen.getByRole('table', { name: 'Documents' }))
        .queryAllByRole('row')
        .map((r) => r.textContent ?? '');
    };
    expect((await shown('Notices')).join()).toContain('Late letter');
    expect((await shown('Policies')).join()).toContain('Leave rules');
    expect((await shown('Policies')).join()).not.toContain('Late letter');
    expect((await shown('Handbooks')).join()).toContain('No handbooks');
  });

  it('says which list failed to load', async () => {
    serve({
      '/portfolios/9/warnings': () => json({ success: false, message: 'Insufficient permissions' }, 403),
      '/portfolios/9/terminations': () => new Response('', { status: 500 }),
    });
    render(<HrDocumentationView />);
    expect(await screen.findByText('No documents')).toBeTruthy();
    await vi.waitFor(() => expect(toast).toHaveBeenCalledTimes(2));
    expect(toast).toHaveBeenCalledWith(expect.objectContaining({ title: 'Failed to load warnings', variant: 'destructive' }));
    expect(toast).toHaveBeenCalledWith(expect.objectContaining({ title: 'Failed to load terminations', variant: 'destructive' }));
  });
});
