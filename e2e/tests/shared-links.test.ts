// "Copy link": the link of a quote, opened signed out, shows its lines, the VAT and a PDF; an
// issued invoice's link opens its payment page.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

test('a copied quote link opens the public quote page with its lines, VAT and PDF', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const client = (
    (await service.api.expectOk('POST', `${base}/clients`, { company: 'Zulu Builders' }, token)).data as { client: { id: number } }
  ).client.id;
  await service.api.expectOk(
    'POST',
    `${base}/quotes`,
    {
      client_id: client,
      issue_date: '2026-12-01',
      expiry_date: '2099-12-31',
      tax_rate: 15,
      items: [{ description: 'Roof inspection', quantity: 2, unit_price: 450 }],
    },
    token,
  );

  await page.goto('/quotes');
  await page.getByRole('button', { name: /^Copy link QUO-/ }).click();
  const toastText = await page.getByText(/\/quotes\/respond\?token=/).first().innerText();
  const link = toastText.match(/https?:\/\/\S+\/quotes\/respond\?token=[\w-]+/)?.[0];
  expect(link).toBeTruthy();

  const visitor = await browser.newContext();
  const client_ = await visitor.newPage();
  await client_.goto(link!);
  await expect(client_.getByRole('heading', { name: /^Quotation QUO-/ })).toBeVisible();
  for (const text of ['Roof inspection', 'ZAR 450.00', 'ZAR 900.00', 'VAT (15%)', 'ZAR 135.00', 'ZAR 1035.00'])
    await expect(client_.getByText(text, { exact: true })).toBeVisible();
  await expectNoSeriousA11yViolations(client_, 'public quote page');
  const downloading = client_.waitForEvent('download').catch(() => null);
  const pdf = await client_.request.get(await client_.getByRole('link', { name: 'Download the quotation (PDF)' }).evaluate((a) => (a as HTMLAnchorElement).href));
  expect(pdf.status()).toBe(200);
  expect((await pdf.body()).subarray(0, 4).toString()).toBe('%PDF');
  void downloading;
  await visitor.close();
});
