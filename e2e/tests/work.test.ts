// Projects, tasks and the time tracker through the UI: a project for a client with a manager,
// tasks moved across the board by mouse and by keyboard, the calendar, a cleared due date, and
// the service's timer shared by two tabs and saved once. Every change is checked again after a reload.
import type { Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, signInThroughUi, test } from '../harness/fixtures';

function localDate(d = new Date()): string {
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

const column = (page: Page, status: string) => page.getByTestId(`column-${status}`);
const card = (page: Page, title: string) => page.getByTestId('task-card').filter({ hasText: title });

async function openEdit(page: Page, title: string) {
  await page.getByRole('button', { name: `Actions for ${title}` }).click();
  await page.getByRole('menuitem', { name: 'Edit' }).click();
  return page.getByRole('dialog', { name: 'Edit Task' });
}

test('a project for a client, tasks across the board, the calendar and booked time', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  await service.api.expectOk('POST', `${base}/clients`, { first_name: 'Thandi', last_name: 'Mokoena', company: 'Acme' }, token);
  await service.api.expectOk(
    'POST',
    `${base}/employees`,
    {
      first_name: 'Sipho',
      last_name: 'Dlamini',
      email: 'sipho@example.test',
      phone: '0821234567',
      position: 'Lead',
      department: 'Ops',
      start_date: '2024-01-15',
      salary: 20000,
      status: 'active',
    },
    token,
  );

  // A project with the client and manager chosen in the dialog.
  await page.goto('/projects');
  await page.getByRole('button', { name: 'New Project' }).click();
  const create = page.getByRole('dialog', { name: 'Create New Project' });
  await create.getByLabel('Project Name *').fill('Website refresh');
  await create.getByRole('button', { name: 'Show Full' }).click();
  await create.getByRole('combobox', { name: 'Client' }).selectOption({ label: 'Acme — Thandi Mokoena' });
  await create.getByLabel('Project Manager').selectOption({ label: 'Sipho Dlamini' });
  await create.getByRole('button', { name: 'Create Project' }).click();
  await expect(create).toBeHidden();
  await page.getByRole('link', { name: 'Website refresh' }).click();
  await expect(page.getByRole('heading', { name: 'Website refresh', level: 1 })).toBeVisible();
  await expect(page.getByText('Sipho Dlamini')).toBeVisible();
  await expect(page.getByText('Acme').first()).toBeVisible();

  // Two tasks on the project's board.
  await page.getByRole('button', { name: 'Open Board' }).click();
  await expect(page.getByRole('heading', { name: 'Website refresh Tasks' })).toBeVisible();
  for (const title of ['Draft homepage', 'Write copy']) {
    await page.getByRole('button', { name: 'Add Task to To Do' }).click();
    const dialog = page.getByRole('dialog', { name: 'Create New Task' });
    await dialog.getByLabel('Task Title *').fill(title);
    await dialog.getByRole('button', { name: 'Create Task' }).click();
    await expect(dialog).toBeHidden();
    await expect(column(page, 'todo').getByText(title)).toBeVisible();
  }

  // By mouse: To Do -> In Progress.
  const handle = page.getByRole('button', { name: 'Move Draft homepage' });
  const target = await column(page, 'in_progress').boundingBox();
  const from = await handle.boundingBox();
  if (!target || !from) throw new Error('board not laid out');
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 20, from.y + 20, { steps: 5 });
  await page.mouse.move(target.x + target.width / 2, target.y + 120, { steps: 10 });
  await page.mouse.up();
  await expect(column(page, 'in_progress').getByText('Draft homepage')).toBeVisible();

  // By keyboard: To Do -> In Review, two columns to the right.
  await page.getByRole('button', { name: 'Move Write copy' }).focus();
  await page.keyboard.press('Space');
  await expect(page.getByText('Dragging: Write copy')).toBeVisible();
  await page.keyboard.press('ArrowRight');
  await expect(page.getByText('Drop task here to move to In Progress')).toBeVisible();
  await page.keyboard.press('ArrowRight');
  await expect(page.getByText('Drop task here to move to In Review')).toBeVisible();
  await page.keyboard.press('Space');
  await expect(column(page, 'in_review').getByText('Write copy')).toBeVisible();

  await page.reload();
  await expect(column(page, 'in_progress').getByText('Draft homepage')).toBeVisible();
  await expect(column(page, 'in_review').getByText('Write copy')).toBeVisible();

  // A due date of today shows on today's calendar and is not overdue.
  let edit = await openEdit(page, 'Draft homepage');
  await edit.getByLabel('Due Date').fill(localDate());
  await edit.getByRole('button', { name: 'Save Changes' }).click();
  await expect(edit).toBeHidden();
  await expect(card(page, 'Draft homepage')).toContainText('Due: Today');
  await expect(card(page, 'Draft homepage')).not.toContainText('Overdue');
  await page.getByRole('tab', { name: 'Calendar' }).click();
  await expect(page.getByTestId('calendar-task').filter({ hasText: 'Draft homepage' })).toBeVisible();

  // Clearing the due date saves it cleared.
  await page.getByRole('tab', { name: 'Board' }).click();
  edit = await openEdit(page, 'Draft homepage');
  await expect(edit.getByLabel('Due Date')).toHaveValue(localDate());
  await edit.getByLabel('Due Date').fill('');
  await edit.getByRole('button', { name: 'Save Changes' }).click();
  await expect(edit).toBeHidden();
  await page.reload();
  await expect(card(page, 'Draft homepage')).toContainText('Due: No date');

  // The stopwatch runs on the service: started here, it shows running in a second tab, which
  // saves it; this tab's save then finds nothing left and books nothing twice.
  await page.getByRole('button', { name: 'Expand Time Tracker' }).click();
  const tracker = page.getByRole('region', { name: 'Time Tracker' });
  await tracker.getByLabel('Select task').selectOption({ label: 'Draft homepage' });
  await tracker.getByRole('button', { name: 'Start' }).click();
  await expect(tracker.getByRole('button', { name: 'Pause' })).toBeVisible();
  await expect(tracker.getByTestId('tracker-elapsed')).not.toHaveText('00:00:00');

  const other = await browser.newContext();
  const tabB = await other.newPage();
  await tabB.goto('/login');
  await signInThroughUi(tabB, signedIn.user.email, signedIn.user.password);
  await tabB.goto('/tasks');
  await tabB.getByRole('button', { name: 'Expand Time Tracker' }).click();
  const trackerB = tabB.getByRole('region', { name: 'Time Tracker' });
  await expect(trackerB.getByRole('button', { name: 'Pause' })).toBeVisible();
  await expect(trackerB.getByLabel('Select task')).toHaveValue(/\d+/);
  await expect(trackerB.getByTestId('tracker-elapsed')).not.toHaveText('00:00:00');
  await expectNoSeriousA11yViolations(tabB, 'time tracker running in a second tab');
  await trackerB.getByRole('button', { name: 'Save' }).click();
  await expect(tabB.getByText('Time saved to task')).toBeVisible();
  // The toast keeps clear of the tracker's buttons.
  const toastBox = await tabB.getByText('Time saved to task').boundingBox();
  const trackerBox = await trackerB.boundingBox();
  if (!toastBox || !trackerBox) throw new Error('toast or tracker not laid out');
  expect(toastBox.y + toastBox.height <= trackerBox.y || toastBox.y >= trackerBox.y + trackerBox.height).toBe(true);
  await expect(trackerB.getByTestId('tracker-elapsed')).toHaveText('00:00:00');
  await other.close();

  await tracker.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Failed to save time')).toBeVisible();
  await expect(tracker.getByTestId('tracker-elapsed')).toHaveText('00:00:00');
  const entries = await service.api.expectOk('GET', `${base}/time-entries`, undefined, token);
  expect((entries.data as { entries: unknown[] }).entries).toHaveLength(1);

  await page.reload();
  await page.getByRole('button', { name: 'Expand Time Tracker' }).click();
  await expect(tracker.getByTestId('tracker-elapsed')).toHaveText('00:00:00');
  await expect(tracker.getByRole('button', { name: 'Start' })).toBeVisible();
});

test('a recurring task appears once for its period, also after reloads', async ({ signedIn }) => {
  const { page } = signedIn;
  await page.goto('/tasks?view=board');
  await page.getByRole('button', { name: 'Recurring Tasks' }).click();
  const dialog = page.getByRole('dialog', { name: 'Recurring Tasks' });
  await expect(dialog.getByText('No recurring tasks yet')).toBeVisible();
  await dialog.getByLabel('Task', { exact: true }).fill('Submit EMP201');
  await dialog.getByLabel('Due on day').fill('1');
  await dialog.getByLabel('Show days ahead').fill('0');
  await dialog.getByRole('button', { name: 'Add recurring task' }).click();
  await expect(dialog.getByRole('list', { name: 'Recurring tasks' })).toContainText('Submit EMP201 — Every month on day 1');
  await expectNoSeriousA11yViolations(page, 'recurring tasks dialog');
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();

  // This month's task is on the board once, whatever the number of loads.
  const made = card(page, 'Submit EMP201 (');
  await expect(made).toHaveCount(1);
  await page.reload();
  await page.reload();
  await expect(column(page, 'todo').getByText(/^Submit EMP201 \(\d{4}-\d{2}\)$/)).toHaveCount(1);
});

test('typing a due date saves it once; a project cannot end before it starts', async ({ signedIn, service }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  await service.api.expectOk('POST', `${base}/tasks`, { title: 'File VAT201', due_date: '2027-01-10' }, token);
  const dueSaves: string[] = [];
  page.on('request', (request) => {
    if (request.method() === 'PATCH' && request.url().endsWith('/due-date')) dueSaves.push(request.postData() ?? '');
  });
  await page.goto('/tasks?view=board');
  await card(page, 'File VAT201').getByRole('button', { name: /^Due:/ }).click();
  const field = page.getByLabel('Due date of File VAT201');
  await field.focus();
  await page.keyboard.type('03152027'); // month, day, year as the date field takes them, digit by digit
  await page.keyboard.press('Enter');
  await expect.poll(() => dueSaves.length).toBe(1);
  expect(JSON.parse(dueSaves[0]).due_date).toBe('2027-03-15');
  await page.reload();
  const stored = (await service.api.expectOk('GET', `${base}/tasks`, undefined, token)).data as {
    tasks: { title: string; due_date: string | null }[];
  };
  expect(stored.tasks.find((t) => t.title === 'File VAT201')?.due_date).toBe('2027-03-15');

  await page.goto('/projects');
  await page.getByRole('button', { name: 'New Project' }).click();
  const create = page.getByRole('dialog', { name: 'Create New Project' });
  await create.getByLabel('Project Name *').fill('Backwards');
  await create.getByRole('button', { name: 'Show Full' }).click();
  await create.getByLabel('Start Date').fill('2027-03-01');
  await create.getByLabel('End Date').fill('2027-02-01');
  await create.getByRole('button', { name: 'Create Project' }).click();
  await expect(create.getByText('The end date may not be before the start date.')).toBeVisible();
  await expectNoSeriousA11yViolations(page, 'project dialog refusing its dates');
  await create.getByLabel('End Date').fill('2027-03-31');
  // A budget the service refuses says why.
  await create.getByLabel('Budget').fill('2000000000');
  await create.getByRole('button', { name: 'Create Project' }).click();
  await expect(create.getByText('Failed to create project: The budget must be between 0 and 1 000 000 000.')).toBeVisible();
  await create.getByLabel('Budget').fill('15000');
  await create.getByRole('button', { name: 'Create Project' }).click();
  await expect(create).toBeHidden();
  await page.reload();
  await expect(page.getByRole('link', { name: 'Backwards' })).toBeVisible();
});
