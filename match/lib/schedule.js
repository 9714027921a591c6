// The gauntlet's games in a fixed order: pair after pair (one opening, the rated engine once with
// each colour), each pair index for every time control and opponent before the next, so that a run
// stopped early is balanced and a larger --games only adds pairs at the end. Shard K of N takes
// the pair indices K-1, K-1+N, ... at every time control and opponent, so each shard is a smaller
// gauntlet of the same make-up and a pair's two games stay together.

export function parseTc(text) {
  const match = /^(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(text);
  if (!match) throw new Error(`time control "${text}" is not BASE+INCREMENT in seconds`);
  const baseMs = Math.round(Number(match[1]) * 1000);
  const incMs = Math.round(Number(match[2] ?? 0) * 1000);
  if (baseMs <= 0) throw new Error(`time control "${text}" has no time`);
  return { text: `${baseMs / 1000}+${incMs / 1000}`, baseMs, incMs };
}

export function parseShard(text) {
  const match = /^(\d+)\/(\d+)$/.exec(text ?? '1/1');
  const shard = match && { index: Number(match[1]), count: Number(match[2]) };
  if (!shard || shard.index < 1 || shard.index > shard.count) throw new Error(`--shard "${text}" is not K/N with 1 <= K <= N`);
  return shard;
}

// The label an engine has on the rating scale: an engine held by a node or depth limit, or pinned
// to a rating, is the same engine at every clock; any other is rated per time control.
export function scaleLabel(spec, tc) {
  return spec.rating !== undefined || spec.nodes || spec.depth ? spec.name : `${spec.name}@${tc.text}`;
}

export function schedule({ player, opponents, tcs, games, book, shard = { index: 1, count: 1 } }) {
  const pairs = Math.ceil(games / 2);
  const list = [];
  let pairIndex = 0;
  for (let pair = 0; pair < pairs; pair++) {
    for (const tc of tcs) {
      for (const opponent of opponents) {
        const mine = pair % shard.count === shard.index - 1;
        const pairId = `${tc.text}|${opponent.name}|${pair}`;
        if (mine) {
          for (const colour of ['w', 'b']) {
            list.push({ id: `${player.name}|${pairId}|${colour}`, index: 2 * pairIndex + (colour === 'w' ? 0 : 1), pairId, pair, tc, player, opponent, playerWhite: colour === 'w', opening: book[pair % book.length] });
          }
        }
        pairIndex++;
      }
    }
  }
  return list;
}
